/*
 * Keeps an INI text as a list of lines, each with its own line end, plus any byte order mark and
 * the first line end seen. Parse splits the text. FindSection and FindKey scan the lines with the
 * helpers below, and Get, Keys, Entries and Set build on them. Set edits or inserts only the lines
 * it needs, so Serialize, which joins the mark and every line with its end, reproduces every other
 * byte unchanged.
 */
#include "IniDocument.h"

#include <algorithm>

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// Only spaces and tabs count as blanks; an all-blank line trims to empty.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Folds ASCII letters only; any other byte, including each byte of a UTF-8
               // character, must match exactly.
               auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

// The name of a "[name]" line, or nothing when the line is no section header.
std::optional<std::string_view> SectionName(std::string_view line) {
    const auto t = Trim(line);
    if (t.empty() || t.front() != '[')
        return std::nullopt;
    // Without a closing bracket the rest of the line is the name, and text after ']' is ignored.
    // Example: " [ Drive ] ;x" gives close 8, substr(1, 7) is " Drive ", trimmed to "Drive".
    const auto close = t.find(']');
    return Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
}

// Splits a "key = value" line; comment lines (';') and lines without '=' give nothing.
std::optional<std::pair<std::string_view, std::string_view>> KeyValue(std::string_view line) {
    const auto t = Trim(line);
    // A line starting with '[' is a header even when it holds '=', so it never becomes a key.
    if (t.empty() || t.front() == ';' || t.front() == '[')
        return std::nullopt;
    const auto eq = t.find('=');
    if (eq == std::string_view::npos)
        return std::nullopt;
    // Splits at the first '=', so a value may itself contain '=': "a = b=c" gives key "a" and
    // value "b=c".
    return std::make_pair(Trim(t.substr(0, eq)), Trim(t.substr(eq + 1)));
}

std::string_view StripQuotes(std::string_view v) {
    // Strips only when both ends carry the same quote character; a lone quote or mismatched pair
    // stays as written.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

std::string EscapeLineBreaks(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // A "\r\n" pair becomes one escaped break, not two.
        if (value[i] == '\r') {
            out += "\\n";
            if (i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
        } else if (value[i] == '\n') {
            out += "\\n";
        } else {
            out += value[i];
        }
    }
    return out;
}

} // namespace

CIniDocument CIniDocument::Parse(std::string_view text) {
    CIniDocument doc;
    // The mark is set aside so the first line can match as a header or key, and Serialize writes
    // it back first.
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        doc.m_bom = kUtf8Bom;
        text.remove_prefix(kUtf8Bom.size());
    }
    bool newlineKnown = false;
    size_t pos = 0;
    while (pos < text.size()) {
        const auto brk = text.find_first_of("\r\n", pos);
        tagLine line;
        if (brk == std::string_view::npos) {
            line.text = text.substr(pos);
            pos = text.size();
        } else {
            line.text = text.substr(pos, brk - pos);
            // A '\r' at the very end of the text, or one not followed by '\n', ends a line on its
            // own.
            const bool crlf = text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n';
            line.eol = crlf ? "\r\n" : std::string(1, text[brk]);
            pos = brk + line.eol.size();
            // Set uses the first line end found for every line it adds; a text with no line break
            // keeps the default "\n".
            if (!newlineKnown) {
                doc.m_newline = line.eol;
                newlineKnown = true;
            }
        }
        // A text ending in a break adds no empty last line, since the loop stops at the end; only
        // a final line without a break has an empty eol.
        doc.m_lines.push_back(std::move(line));
    }
    return doc;
}

std::optional<CIniDocument::tagSectionRange>
CIniDocument::FindSection(std::string_view section) const {
    // A later section of the same name is never searched, so its keys are not reached by Get, Set,
    // Keys or Entries.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const auto name = SectionName(m_lines[i].text);
        if (!name || !EqualsNoCase(*name, section))
            continue;
        size_t end = i + 1;
        // The range runs to the next header or the end of the text, so blank lines and comments
        // after the last key belong to the section.
        while (end < m_lines.size() && !SectionName(m_lines[end].text))
            ++end;
        return tagSectionRange{i + 1, end};
    }
    return std::nullopt;
}

std::optional<size_t> CIniDocument::FindKey(const tagSectionRange& range,
                                            std::string_view key) const {
    // Returns the first matching key in the range, which both Get and Set rely on.
    for (size_t i = range.begin; i < range.end; ++i) {
        const auto kv = KeyValue(m_lines[i].text);
        if (kv && EqualsNoCase(kv->first, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::string> CIniDocument::Get(std::string_view section, std::string_view key) const {
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    const auto index = FindKey(*range, key);
    if (!index)
        return std::nullopt;
    // KeyValue parses here, since FindKey only returns lines it has already parsed as a key.
    return std::string(StripQuotes(KeyValue(m_lines[*index].text)->second));
}

void CIniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    // Replacing a line drops its old spacing around '=' and any quotes, and takes the caller's
    // spelling of the key.
    std::string text = std::string(key) + "=" + EscapeLineBreaks(value);
    const auto range = FindSection(section);
    if (range) {
        if (const auto index = FindKey(*range, key)) {
            m_lines[*index].text = std::move(text);
            return;
        }
        // After the section's last non-blank line, so blank separators stay below it.
        size_t at = range->end;
        // Example: lines "[A]", "x=1", "", "[B]" give range 1 to 3; the loop stops at 2, so the
        // new key goes before the blank line.
        while (at > range->begin && Trim(m_lines[at - 1].text).empty())
            --at;
        // A line that ended the text without a break gets one, so the inserted key does not join
        // it; for an empty section this is the header.
        if (at > 0 && m_lines[at - 1].eol.empty())
            m_lines[at - 1].eol = m_newline;
        m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at),
                       tagLine{std::move(text), m_newline});
        return;
    }
    // For a missing section the last line likewise gets a break first, then header and key are
    // appended, each ending with the document's line end.
    if (!m_lines.empty() && m_lines.back().eol.empty())
        m_lines.back().eol = m_newline;
    std::string header(1, '[');
    header.append(section).push_back(']');
    m_lines.push_back(tagLine{std::move(header), m_newline});
    m_lines.push_back(tagLine{std::move(text), m_newline});
}

std::string CIniDocument::Serialize() const {
    std::string out = m_bom;
    for (const auto& line : m_lines)
        out += line.text + line.eol;
    return out;
}

std::vector<std::string> CIniDocument::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    const auto range = FindSection(section);
    // The loop runs only when the section exists; a key repeated in any case is listed once,
    // spelled as at its first appearance.
    for (size_t i = range ? range->begin : 0; range && i < range->end; ++i) {
        const auto kv = KeyValue(m_lines[i].text);
        if (kv && std::none_of(keys.begin(), keys.end(),
                               [&](const std::string& k) { return EqualsNoCase(k, kv->first); }))
            keys.emplace_back(kv->first);
    }
    return keys;
}

std::vector<std::pair<std::string, std::string>>
CIniDocument::Entries(std::string_view section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    const auto range = FindSection(section);
    for (size_t i = range ? range->begin : 0; range && i < range->end; ++i) {
        // Unlike Keys, a repeated key is kept each time, with its own value.
        if (const auto kv = KeyValue(m_lines[i].text))
            entries.emplace_back(kv->first, StripQuotes(kv->second));
    }
    return entries;
}
