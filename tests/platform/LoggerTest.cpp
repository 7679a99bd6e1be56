#include "Logger.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Runs in a folder whose logconfig.properties sends everything to logger_test.log.
TEST(LoggerTest, ConfiguredFromTheCurrentDirectoryAtStart) {
    ZLOG_WARN("link lost on COM" << 3);
    std::ifstream in("logger_test.log");
    ASSERT_TRUE(in.good());
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("WARN  TestBody: link lost on COM3"), std::string::npos)
        << text.str();
}

} // namespace
