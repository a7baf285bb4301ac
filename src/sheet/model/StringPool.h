#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sheet {

// Interned UTF-8 cell texts, application-wide: a cell holds a 32-bit id, and equal texts share
// one copy. Ids stay valid for the pool's life. Not thread-safe.
//
// A workbook may hold a distinct text in most of its cells, so the index is a flat open-addressing
// table of ids (4 bytes a slot, at most half full) rather than a node per text.
class StringPool {
public:
    StringPool() { intern(std::string_view{}); }  // id 0 is the empty text

    std::uint32_t intern(std::string_view text)
    {
        if (2 * (m_texts.size() + 1) > m_slots.size())
            grow();
        const std::size_t mask = m_slots.size() - 1;
        for (std::size_t i = hash(text) & mask;; i = (i + 1) & mask) {
            const std::uint32_t slot = m_slots[i];
            if (slot == kEmpty) {
                const auto id = std::uint32_t(m_texts.size());
                m_texts.emplace_back(text);
                m_slots[i] = id;
                return id;
            }
            if (m_texts[slot] == text)
                return slot;
        }
    }

    const std::string& text(std::uint32_t id) const { return m_texts[id]; }
    std::size_t size() const { return m_texts.size(); }

private:
    static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;

    static std::size_t hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

    void grow()
    {
        std::vector<std::uint32_t> table(m_slots.empty() ? 64 : 2 * m_slots.size(), kEmpty);
        const std::size_t mask = table.size() - 1;
        for (std::uint32_t id = 0; id < m_texts.size(); ++id) {
            std::size_t i = hash(m_texts[id]) & mask;
            while (table[i] != kEmpty)
                i = (i + 1) & mask;
            table[i] = id;
        }
        m_slots.swap(table);
    }

    std::deque<std::string> m_texts;   // deque: references stay put as it grows
    std::vector<std::uint32_t> m_slots;  // ids, or kEmpty
};

} // namespace sheet
