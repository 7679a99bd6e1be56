#include "DataFile.h"
#include "TempFolder.h"
#include "TipCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

tagValueInfo Tip(std::initializer_list<std::string> strings,
                 std::initializer_list<int32_t> values) {
    tagValueInfo tip;
    tip.nStrNum = static_cast<int32_t>(strings.size());
    tip.nValueNum = static_cast<int32_t>(values.size());
    std::copy(strings.begin(), strings.end(), tip.strValue.begin());
    std::copy(values.begin(), values.end(), tip.nValue.begin());
    return tip;
}

const std::string kRecordABC5("\x01\x02"
                              "A\0BC\0"
                              "\x05\x00\x00\x00",
                              11);

class DataFileTest : public ::testing::Test {
protected:
    CTempFolder m_dir;
    std::string m_path = m_dir / "tips.db";
    CDataFile m_file;
};

TEST_F(DataFileTest, RecordIsStoredByteExactAndReadBack) {
    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    EXPECT_EQ(m_file.GetTipCount(), 0);
    ASSERT_TRUE(m_file.AddTip(Tip({"A", "BC"}, {5}), true, true));
    EXPECT_EQ(ReadRaw(m_path), Container(kRecordABC5));

    const tagValueInfo wide = Tip({"Überlast ⚡", ""}, {-1, INT32_MIN, INT32_MAX});
    ASSERT_TRUE(m_file.AddTip(wide, true, true));
    CDataFile reread;
    ASSERT_EQ(reread.Open(m_path, false), FILE_SUCCESS);
    ASSERT_EQ(reread.GetTipCount(), 2);
    EXPECT_EQ(reread.Find(wide), 1);
    EXPECT_EQ(reread.GetTip(1)->strValue[0], "Überlast ⚡");
    EXPECT_EQ(reread.GetTip(1)->nValue[1], INT32_MIN);
    EXPECT_EQ(reread.GetTip(2), nullptr);
    EXPECT_EQ(reread.GetTip(-1), nullptr);
}

TEST_F(DataFileTest, UniqueAddKeepsOneCopyAndComparesOnlyUsedParts) {
    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    tagValueInfo tip = Tip({"A", "BC"}, {5});
    ASSERT_TRUE(m_file.AddTip(tip, true, true));
    tip.nValue[7] = 99; // unused value
    tip.strValue[5] = "unused";
    ASSERT_TRUE(m_file.AddTip(tip, true, true));
    EXPECT_EQ(m_file.GetTipCount(), 1);
    EXPECT_EQ(ReadRaw(m_path), Container(kRecordABC5));

    EXPECT_EQ(m_file.Find(Tip({"A", "bc"}, {5})), -1); // case counts
    EXPECT_EQ(m_file.Find(Tip({"A", "BC"}, {5, 0})), -1);
    ASSERT_TRUE(m_file.AddTip(tip, false, true));
    EXPECT_EQ(m_file.GetTipCount(), 2);
    EXPECT_EQ(ReadRaw(m_path), Container(kRecordABC5 + kRecordABC5));
}

TEST_F(DataFileTest, DeleteRewritesAndOutOfRangeIndexChangesNothing) {
    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    ASSERT_TRUE(m_file.AddTip(Tip({}, {1}), true, true));
    ASSERT_TRUE(m_file.AddTip(Tip({"A", "BC"}, {5}), true, true));
    const std::string before = ReadRaw(m_path);
    EXPECT_TRUE(m_file.DelTip(-1));
    EXPECT_TRUE(m_file.DelTip(2));
    EXPECT_EQ(m_file.GetTipCount(), 2);
    EXPECT_EQ(ReadRaw(m_path), before);

    EXPECT_TRUE(m_file.DelTip(0));
    EXPECT_EQ(m_file.GetTipCount(), 1);
    EXPECT_EQ(ReadRaw(m_path), Container(kRecordABC5));
}

TEST_F(DataFileTest, RecordsThatDoNotFitTheDataAreRejected) {
    const std::string cases[] = {
        std::string("\x00\x02"
                    "A\0BC",
                    6),                                      // last string lacks its zero byte
        std::string("\x02\x00\x05\x00\x00\x00", 6),          // second value runs past the data
        std::string("\x00\x3D", 2) + std::string(61, '\0'),  // 61 strings
        std::string("\x3D\x00", 2) + std::string(244, '\0'), // 61 values
        kRecordABC5 + "\x01",                                // cut-off header
    };
    for (const std::string& data : cases) {
        WriteRaw(m_path, Container(data));
        EXPECT_EQ(m_file.Open(m_path, false), FILE_NOT_STORAGE);
        EXPECT_EQ(m_file.GetTipCount(), 0);
        EXPECT_EQ(m_file.GetIndex(), -1);
        EXPECT_FALSE(m_file.AddTip(Tip({}, {1}), false, true)); // closed: memory only
        EXPECT_EQ(ReadRaw(m_path), Container(data));
    }
}

TEST_F(DataFileTest, SixtyItemsFitAndMoreAreRefused) {
    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    tagValueInfo full;
    full.nStrNum = kMaxTipItems;
    full.nValueNum = kMaxTipItems;
    full.strValue.fill("s");
    ASSERT_TRUE(m_file.AddTip(full, true, true));
    tagValueInfo over = full;
    over.nStrNum = kMaxTipItems + 1;
    EXPECT_FALSE(m_file.AddTip(over, false, true));
    over.nStrNum = -1;
    EXPECT_FALSE(m_file.AddTip(over, false, true));
    EXPECT_EQ(m_file.Find(over), -1);
    CDataFile reread;
    ASSERT_EQ(reread.Open(m_path, false), FILE_SUCCESS);
    EXPECT_EQ(reread.GetTipCount(), 1);
    EXPECT_EQ(reread.Find(full), 0);
}

TEST_F(DataFileTest, MemoryOnlyAddsReachTheFileWithSaveAndClearEmptiesIt) {
    ASSERT_EQ(m_file.Open(m_path, false), FILE_SUCCESS);
    ASSERT_TRUE(m_file.AddTip(Tip({"A", "BC"}, {5}), false, false));
    ASSERT_TRUE(m_file.AddTip(Tip({}, {}), false, false));
    EXPECT_EQ(ReadRaw(m_path), Container(""));
    ASSERT_TRUE(m_file.Save());
    EXPECT_EQ(ReadRaw(m_path), Container(kRecordABC5 + std::string("\0\0", 2)));

    CDataFile cleared;
    ASSERT_EQ(cleared.Open(m_path, true), FILE_SUCCESS);
    EXPECT_EQ(cleared.GetTipCount(), 0);
    EXPECT_EQ(ReadRaw(m_path), Container(""));

    m_file.ClearFile();
    EXPECT_EQ(m_file.GetTipCount(), 0);
    EXPECT_EQ(ReadRaw(m_path), Container(""));
}

TEST(TipCodecTest, StringsEndAtTheirFirstZeroCharacter) {
    tagValueInfo tip = Tip({std::string("ab\0cd", 5)}, {});
    std::string bytes;
    EncodeTip(tip, bytes);
    EXPECT_EQ(bytes, std::string("\x00\x01"
                                 "ab\0",
                                 5));
    EXPECT_EQ(CopyUsedPart(tip).strValue[0], "ab");
}

} // namespace
