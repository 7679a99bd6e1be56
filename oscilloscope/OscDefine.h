#pragma once

// The oscilloscope's channel record and the sizes of its data store.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

struct tagSignalEntry;
class CModelData;

using COLORREF = uint32_t; // 0x00BBGGRR

inline constexpr int kOscChannels = 20;
inline constexpr int kOscRings = kOscChannels + 1;
inline constexpr int32_t kOscRingSamples = 1280000;
inline constexpr int kOscBlockSamples = 64;
inline constexpr int kOscRatedRefs = 64;
// No 16-bit sample can take this value, so it marks slots never written.
inline constexpr int32_t EMPTY_SAMPLE = 0x10000;

// A word of a drive's value table that has not been read.
inline constexpr uint16_t kOscUnknownWord = 0xFFFF;

// Limits of the channel texts, in UTF-16 units as the records hold them.
inline constexpr size_t kOscSourceUnits = 100;
inline constexpr size_t kOscNoteUnits = 320;
inline constexpr size_t kOscModelUnits = 256;
inline constexpr size_t kOscCommentUnits = 580; // 1160 bytes of 16-bit characters

// Link kinds a channel keeps from its drive's description.
inline constexpr int32_t kOscLinkSerial = 0;   // polled: one value per block
inline constexpr int32_t kOscLinkEthernet = 1; // streamed: every sample is a point

// Posted to the main window once a configuration packet has defined channels.
inline constexpr uint32_t WM_OSC_CHANNELS_CONFIGURED = 0x448;

// One oscilloscope channel; start values as a free slot holds them.
struct tagOscChannel {
    std::string szSource; // UTF-8, at most kOscSourceUnits
    std::string szNote;   // UTF-8, at most kOscNoteUnits
    int32_t nBitKind = 0; // 0 word signal; 1 or 2: one bit of a 16-bit word
    int32_t nScaleType = 0;
    float fFactor = 0.0f;
    // The drive's rated-value parameter words; only the first one scales the value.
    std::array<const uint16_t*, kOscRatedRefs> pRated{};
    int32_t nUnitDivisor = 0;
    int32_t nPrecisionRef = 0;
    std::array<float, kOscRatedRefs> fRatedMul{};
    std::array<int32_t, kOscRatedRefs> bRatedMul{};
    std::array<int32_t, kOscRatedRefs> nRatedDivisor{};
    int32_t nAttrA = 0;
    int32_t nAltMap = 0;
    int32_t nBitNo = 0;
    int32_t nDrive = 0; // 1-based position in the project's drive list
    int32_t nPenWidth = 1;
    int32_t nPenStyle = 0;
    int32_t nSeenMax = 0;
    int32_t nSeenMin = 0;
    int32_t nShowMax = 0;
    int32_t nShowMin = 0;
    int16_t nDecimal = 1; // negative: the samples are signed
    int16_t nRadix = 10;
    uint32_t nLastKey = 0;
    std::string szModel;
    std::string szSubType;
    int32_t nAddr = 0;
    int32_t nCfgAddr = 0;
    int32_t nSignal = kOscRingSamples;
    int32_t nOrder = 0;
    COLORREF crColor = 0;
    int32_t nAttrB = 1;
    int32_t bUsed = 0;
    int32_t bVisible = 0;
    int32_t bHasData = 0;
    int32_t nLinkKind = 3;
    const tagSignalEntry* pRow = nullptr;
    int32_t* pRing = nullptr;
};

// What a channel takes from the drive whose signal it shows.
struct tagOscDrive {
    int nPosition = 0; // 0-based position in the project's drive list
    std::string model;
    std::string subType;
    int32_t nLinkKind = kOscLinkSerial;
    // The drive's parameter definitions (for the decimal divisors of rated values).
    const CModelData* pData = nullptr;
    // Where the drive's value table keeps parameter gg.ii (index gg * 100 + ii); the
    // word must stay at that address while the channel exists. Null when unknown.
    std::function<const uint16_t*(int index)> ratedWord;
};
