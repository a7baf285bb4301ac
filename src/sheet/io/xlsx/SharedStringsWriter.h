#pragma once

#include "sheet/io/xlsx/Deflater.h"
#include "sheet/model/StringPool.h"

#include <cstdint>
#include <vector>

namespace sheet::io::xlsx {

// xl/sharedStrings.xml for the texts the sheets use. Sheets ask for each text's index as they
// go (first use, first index); write() then escapes each text once.
class SharedStringsWriter {
public:
    // The pool must not grow while the writer lives: sheet blocks read the index table from
    // other threads while later rows are registered.
    explicit SharedStringsWriter(const StringPool& pool) : m_pool(pool), m_indexOf(pool.size(), kNone) {}

    std::uint32_t index(std::uint32_t poolId)
    {
        if (poolId < m_indexOf.size() && m_indexOf[poolId] != kNone) {
            ++m_references;
            return m_indexOf[poolId];
        }
        return add(poolId);
    }

    // The index of a text already asked for through index(); safe from several threads.
    std::uint32_t knownIndex(std::uint32_t poolId) const { return m_indexOf[poolId]; }

    bool empty() const { return m_texts.empty(); }
    DeflatedMember write(Deflater& deflater) const;

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    std::uint32_t add(std::uint32_t poolId);

    const StringPool& m_pool;
    std::vector<std::uint32_t> m_indexOf;  // pool id -> index in the table
    std::vector<std::uint32_t> m_texts;    // index -> pool id
    std::uint64_t m_references = 0;
};

} // namespace sheet::io::xlsx
