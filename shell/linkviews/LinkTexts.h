#pragma once

#include "CommuDefine.h"
#include "FrameCapture.h"
#include "LinkCounters.h"

#include <QString>

#include <cstdint>
#include <span>

class CKSLanHandle;

// The texts of the link views from the language store: figures, frame columns and
// the decoded line of a frame.
class CLinkTexts {
public:
    explicit CLinkTexts(const CKSLanHandle& lan) : m_lan(lan) {}

    QString Text(const char* key) const;
    // Microseconds as milliseconds with three decimals ("12.345 ms"), "–" for none.
    QString Milliseconds(uint64_t us) const;
    QString ExceptionName(uint8_t code) const;
    // The status-bar figures: mean round trip and the share of sends that got no answer.
    QString StatusLine(const tagLinkFigures& f) const;

    static QString Time(int64_t us);
    static QString Hex(std::span<const uint8_t> bytes);
    static QString Device(enCommuType type, uint32_t address);
    QString Direction(bool sent) const;
    QString Decoded(enCommuType type, const tagCapturedFrame& frame) const;
    // One frame as a tab-separated line: time, direction, device, bytes, decoded.
    QString Line(enCommuType type, const tagCapturedFrame& frame) const;

private:
    QString Verdict(const tagCapturedFrame& frame) const;

    const CKSLanHandle& m_lan;
};
