#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An INI text held line by line, so that writing a key changes only that key's line
// and leaves every other byte of the file as it was (comments, order, line ends).
// Section and key names compare case-insensitively (ASCII); the first match wins.
class CIniDocument {
public:
    // Accepts any bytes: a UTF-8 byte order mark is kept aside, "\r\n", "\n" and a
    // lone "\r" all end a line.
    static CIniDocument Parse(std::string_view text);

    // The value of the key with surrounding blanks removed and one pair of enclosing
    // quotes stripped; nothing when the section or the key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;

    // The keys of a section in file order (each name once); empty when it is missing.
    std::vector<std::string> Keys(std::string_view section) const;

    // Every key of a section with its value as Get gives it, in file order; a key that
    // comes again is listed again (Get answers with the first).
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

    // Replaces the key's line, or adds the key at the end of its section, or adds the
    // section at the end of the text. Line breaks inside the value are stored as the
    // two characters backslash and n, so a value can never inject another line.
    void Set(std::string_view section, std::string_view key, std::string_view value);

    std::string Serialize() const;

private:
    struct tagLine {
        std::string text;
        std::string eol;
    };

    // Index range [begin, end) of the lines belonging to a section, header excluded.
    struct tagSectionRange {
        size_t begin;
        size_t end;
    };

    std::optional<tagSectionRange> FindSection(std::string_view section) const;
    std::optional<size_t> FindKey(const tagSectionRange& range, std::string_view key) const;

    std::string m_bom;
    std::string m_newline = "\n";
    std::vector<tagLine> m_lines;
};
