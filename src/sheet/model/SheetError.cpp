/*
 * Turns each ErrorKind into the text of its enumerator's name.
 */
#include "sheet/model/SheetError.h"

namespace sheet {

const char* errorKindName(ErrorKind kind) noexcept
{
    switch (kind) {
    case ErrorKind::NotFound: return "NotFound";
    case ErrorKind::Io: return "Io";
    case ErrorKind::NotAWorkbook: return "NotAWorkbook";
    case ErrorKind::Damaged: return "Damaged";
    case ErrorKind::Encrypted: return "Encrypted";
    case ErrorKind::Unsupported: return "Unsupported";
    case ErrorKind::LimitExceeded: return "LimitExceeded";
    case ErrorKind::OutsideGrid: return "OutsideGrid";
    case ErrorKind::InvalidName: return "InvalidName";
    case ErrorKind::DuplicateName: return "DuplicateName";
    case ErrorKind::InvalidArgument: return "InvalidArgument";
    case ErrorKind::NotOpen: return "NotOpen";
    }
    // Reached only by a value outside the listed enumerators, such as one cast from an
    // out-of-range integer.
    return "?";
}

} // namespace sheet
