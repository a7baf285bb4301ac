#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace sheet {

// Interned UTF-8 cell texts, application-wide: a cell holds a 32-bit id, and equal texts share
// one copy. Ids stay valid for the pool's life. Not thread-safe.
class StringPool {
public:
    StringPool() { intern(std::string_view{}); }  // id 0 is the empty text

    std::uint32_t intern(std::string_view text)
    {
        auto it = m_index.find(text);
        if (it != m_index.end())
            return it->second;
        const auto id = std::uint32_t(m_texts.size());
        m_texts.emplace_back(text);
        m_index.emplace(std::string_view(m_texts.back()), id);
        return id;
    }

    const std::string& text(std::uint32_t id) const { return m_texts[id]; }
    std::size_t size() const { return m_texts.size(); }

private:
    std::deque<std::string> m_texts;  // deque: references stay put as it grows
    std::unordered_map<std::string_view, std::uint32_t> m_index;
};

} // namespace sheet
