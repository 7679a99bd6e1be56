#pragma once

// A scratch folder per test and the shared data store of the file tests.

#include "OscData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

class OscFileTest : public ::testing::Test {
protected:
    // One store for the suite: it holds 100 MB of rings.
    static COscData& Data() {
        static COscData* data = new COscData();
        return *data;
    }

    void SetUp() override {
        char pattern[] = "/tmp/oscfiles-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_folder = pattern;
        Data().ReleaseAll();
        Data().SetComment("");
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string PathOf(const std::string& name) const { return m_folder + "/" + name; }

    static std::string ReadBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteBytes(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    std::string m_folder;
};

// 32-bit little-endian values as raw bytes.
inline std::string Le(std::initializer_list<int32_t> values) {
    std::string bytes;
    for (int32_t v : values)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((uint32_t(v) >> shift) & 0xFF);
    return bytes;
}
