/*
 * Reads the Relationship elements of a .rels part into records, resolving internal targets against
 * the owning part as each one arrives. It also tests type URIs by their last segment.
 */
#include "sheet/io/xlsx/RelationshipsReader.h"

#include "sheet/io/xlsx/PartName.h"

#include <cstring>

namespace sheet::io::xlsx {

bool Relationship::isType(std::string_view kind) const
{
    // The URI must be longer than `kind` to leave room for the '/' before it.
    // ".../relationships/worksheet" matches "worksheet", but ".../xworksheet" does not.
    if (type.size() <= kind.size())
        return false;
    return type.compare(type.size() - kind.size(), kind.size(), kind) == 0 && type[type.size() - kind.size() - 1] == '/';
}

void RelationshipsReader::startElement(std::string_view name, const char** attrs)
{
    if (name != "Relationship")
        return;
    const char* id = attr(attrs, "Id");
    const char* type = attr(attrs, "Type");
    const char* target = attr(attrs, "Target");
    const char* mode = attr(attrs, "TargetMode");
    // Entries without Id, Type or Target are skipped without notice. External targets keep their
    // text, while internal ones are resolved and can come out empty.
    if (!id || !type || !target)
        return;
    Relationship rel;
    rel.id = id;
    rel.type = type;
    rel.external = mode && std::strcmp(mode, "External") == 0;
    rel.target = rel.external ? std::string(target) : resolveTarget(m_source, target);
    m_out.push_back(std::move(rel));
}

} // namespace sheet::io::xlsx
