#pragma once

#include "sheet/io/xls/BiffRecordReader.h"
#include "sheet/model/Worksheet.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace sheet::io::xls {

// Gathers a sheet's notes while its records go by: the note object (OBJ) names an id, the text
// box record after it (TXO with its CONTINUE records) holds the text, and at the end of the
// drawing part NOTE records put an id on a cell with its author. A damaged part costs that note.
class XlsNoteReader {
public:
    void object(ByteSpan record);
    // `segments`: the TXO record and its CONTINUE records.
    void textBox(const std::vector<ByteSpan>& segments);
    void note(ByteSpan record);
    // Excel 5/95 notes hold their 8-bit text themselves, long ones split over several records.
    void noteBiff5(ByteSpan record, std::uint16_t codePage);
    // Puts the complete notes on the sheet.
    void finish(Worksheet& sheet);

private:
    struct Placed {
        RowIndex row;
        ColIndex col;
        std::uint16_t object;
        std::string author;
    };
    int m_object = -1;  // id of the last note object, until its text arrives
    std::unordered_map<std::uint16_t, std::string> m_texts;
    std::vector<Placed> m_placed;
    std::vector<Comment> m_biff5;
    bool m_biff5Open = false;
};

} // namespace sheet::io::xls
