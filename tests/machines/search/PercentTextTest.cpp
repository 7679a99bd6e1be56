// Percentages filled into texts of the language store, which the user can edit.
#include "PercentText.h"

#include <gtest/gtest.h>

namespace {

TEST(PercentTextTest, OnlyATextWithOneFloatingConversionIsUsedAsThePattern) {
    const struct {
        const char* pattern;
        double percent;
        const char* text;
    } cases[] = {
        {"Searching for drives... %.0f%%", 62.5, "Searching for drives... 62%"},
        {"%5.1f%% done", 7.25, "  7.2% done"},
        {"%%%-6.2e|", 100.0, "%1.00e+02|"},
        {"%.0f", 100.0, "100"},
        // Anything else keeps its text as it is and gets the percentage after it.
        {"Not Found", 25.0, "Not Found 25%"},
        {"%s %.0f", 25.0, "%s %.0f 25%"},
        {"%d%%", 25.0, "%d%% 25%"},
        {"%.0f and %.0f", 25.0, "%.0f and %.0f 25%"},
        {"%n%.0f", 25.0, "%n%.0f 25%"},
        {"%.0f%", 25.0, "%.0f% 25%"},
        {"%123f", 25.0, "%123f 25%"},
        {"%.999f", 25.0, "%.999f 25%"},
        {"%lf", 25.0, "%lf 25%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPercentText::Format(c.pattern, c.percent), c.text) << c.pattern;
}

} // namespace
