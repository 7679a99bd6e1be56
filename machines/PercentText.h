#pragma once

#include <string>

// Fills a percentage into a text of the language store. The text comes from a file the
// user can edit, so it is never handed to printf as it is: only a text with exactly one
// floating-point conversion (and any number of "%%") is used as the pattern.
class CPercentText {
public:
    // The pattern with the percentage filled in; for any other text, the text followed
    // by a blank and the percentage rounded to a whole number ("Searching 50%").
    static std::string Format(const std::string& pattern, double percent);

private:
    // Appends the pattern's literal text to out and puts its one conversion (such as
    // "%.0f") into conversion; false when the pattern has none, several or another kind.
    static bool Split(const std::string& pattern, std::string& out, size_t& at,
                      std::string& conversion);
    // The length of a floating-point conversion starting at pattern[from] ('%'); 0 if
    // there is none.
    static size_t ConversionLength(const std::string& pattern, size_t from);
    static std::string Printf(const std::string& conversion, double value);
};
