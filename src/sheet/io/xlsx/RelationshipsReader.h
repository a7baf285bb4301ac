#pragma once

#include "sheet/io/xlsx/XmlParser.h"

#include <string>
#include <vector>

namespace sheet::io::xlsx {

struct Relationship {
    std::string id;
    std::string type;    // full type URI
    std::string target;  // resolved member name for internal targets; raw text for external ones
    bool external = false;

    // Whether the type URI ends in "/" + `kind` ("worksheet", "officeDocument"): transitional
    // and strict packages differ only in the URI's prefix.
    bool isType(std::string_view kind) const;
};

// A ".rels" part. Targets are resolved against `sourcePart` as they are read.
class RelationshipsReader : public XmlHandler {
public:
    RelationshipsReader(std::string sourcePart, std::vector<Relationship>& out)
        : m_source(std::move(sourcePart)), m_out(out) {}
    void startElement(std::string_view name, const char** attrs) override;

private:
    std::string m_source;
    std::vector<Relationship>& m_out;
};

} // namespace sheet::io::xlsx
