/*
 * Turns link figures and captured frames into display text, taking each text from the language
 * store by key and filling numbers into its placeholders with arg. Line builds a frame's row from
 * the static formatters Time, Hex and Device plus Direction and Decoded. Decoded runs the frame
 * decoder, picks the text for the decoded kind and appends the verdict text when there is one.
 */
#include "LinkTexts.h"

#include "FrameDecoder.h"
#include "KSLanHandle.h"

#include <QDateTime>
#include <QStringList>

namespace {

QString Register(uint32_t reg) {
    // toUpper also turns the prefix into "0X", so the replace puts back a lower-case prefix: 0x1a
    // becomes "0x001a", then "0X001A", then "0x001A".
    return QStringLiteral("0x%1").arg(reg, 4, 16, QChar('0')).toUpper().replace("0X", "0x");
}

// Values are written in decimal, separated by single spaces; an empty list gives an empty string.
QString Values(const std::vector<uint16_t>& values) {
    QStringList words;
    for (const uint16_t v : values)
        words << QString::number(v);
    return words.join(' ');
}

} // namespace

QString CLinkTexts::Text(const char* key) const {
    return QString::fromStdString(m_lan.LoadIniString(key));
}

// Zero means no measurement, so it gets the dash instead of "0.000": 12345 us is 12.345 and fills
// the text's placeholder with three decimals.
QString CLinkTexts::Milliseconds(uint64_t us) const {
    if (us == 0)
        return QStringLiteral("–");
    return Text("IDS_CFormViewLink_str18").arg(static_cast<double>(us) / 1000.0, 0, 'f', 3);
}

// Codes 1, 2, 3, 4 and 6 have their own texts; any other code, 5 included, gets the generic text
// with the code filled in.
QString CLinkTexts::ExceptionName(uint8_t code) const {
    switch (code) {
    case 1:
        return Text("IDS_CFrameMonitorWnd_str40");
    case 2:
        return Text("IDS_CFrameMonitorWnd_str41");
    case 3:
        return Text("IDS_CFrameMonitorWnd_str42");
    case 4:
        return Text("IDS_CFrameMonitorWnd_str43");
    case 6:
        return Text("IDS_CFrameMonitorWnd_str44");
    default:
        return Text("IDS_CFrameMonitorWnd_str45").arg(code);
    }
}

QString CLinkTexts::StatusLine(const tagLinkFigures& f) const {
    const uint64_t failed = f.nTimeouts + f.nCrcErrors + f.nMismatches;
    // Loss is the share of sends that timed out, failed the CRC or did not match: 3 + 1 + 1
    // failures in 200 sends give 2.5; with no sends it is 0.0, so nothing is divided by zero.
    const double loss = f.nSent ? 100.0 * static_cast<double>(failed) / f.nSent : 0.0;
    return Text("IDS_CLinkHealthStatus_str1").arg(Milliseconds(f.nRttMeanUs)).arg(loss, 0, 'f', 1);
}

QString CLinkTexts::Time(int64_t us) {
    // The milliseconds give the wall-clock time of day in local time; the microseconds within the
    // second are added as six zero-padded digits, so 5 us past the second shows as ".000005".
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(us / 1000);
    return at.toString(QStringLiteral("HH:mm:ss.")) +
           QStringLiteral("%1").arg(us % 1'000'000, 6, 10, QChar('0'));
}

// Each byte is two upper-case hex digits, separated by spaces: {0x01, 0xAB} gives "01 AB".
QString CLinkTexts::Hex(std::span<const uint8_t> bytes) {
    QStringList parts;
    for (const uint8_t b : bytes)
        parts << QStringLiteral("%1").arg(b, 2, 16, QChar('0')).toUpper();
    return parts.join(' ');
}

QString CLinkTexts::Device(enCommuType type, uint32_t address) {
    if (type != COMMU_TYPE_UDP)
        return QString::number(address);
    return QStringLiteral("%1.%2.%3.%4")
        .arg(address >> 24)
        .arg((address >> 16) & 0xFF)
        .arg((address >> 8) & 0xFF)
        .arg(address & 0xFF);
}

QString CLinkTexts::Direction(bool sent) const {
    return Text(sent ? "IDS_CFrameMonitorWnd_str13" : "IDS_CFrameMonitorWnd_str14");
}

QString CLinkTexts::Verdict(const tagCapturedFrame& frame) const {
    switch (frame.enVerdict) {
    case enFrameVerdict::CrcError:
        return Text("IDS_CFrameMonitorWnd_str27");
    case enFrameVerdict::Mismatch:
        return Text("IDS_CFrameMonitorWnd_str28");
    case enFrameVerdict::Timeout:
        return Text("IDS_CFrameMonitorWnd_str29");
    case enFrameVerdict::Ignored:
        return Text("IDS_CFrameMonitorWnd_str30");
    default:
        return QString();
    }
}

QString CLinkTexts::Decoded(enCommuType type, const tagCapturedFrame& frame) const {
    const QString verdict = Verdict(frame);
    // A timed-out frame is not decoded; only its verdict text is shown.
    if (frame.enVerdict == enFrameVerdict::Timeout)
        return verdict;
    const tagDecodedFrame d = CFrameDecoder::Decode(type, frame.bSent, frame.bytes);
    // The function number is padded to two digits, so 3 becomes "03".
    const QString f = QString::number(d.byFunction).rightJustified(2, '0');
    QString line;
    switch (d.enKind) {
    case enFrameKind::Read:
        // The two-argument arg fills %1 and %2 together; the later arg calls fill the lowest
        // placeholder still left.
        line = Text("IDS_CFrameMonitorWnd_str20").arg(f, Register(d.nRegAddr)).arg(d.nCount);
        break;
    case enFrameKind::WriteOne:
        line = Text("IDS_CFrameMonitorWnd_str21").arg(f, Register(d.nRegAddr), Values(d.values));
        break;
    case enFrameKind::WriteMany:
        line = Text("IDS_CFrameMonitorWnd_str22")
                   .arg(f, Register(d.nRegAddr))
                   .arg(d.nCount)
                   .arg(Values(d.values));
        break;
    case enFrameKind::Announce:
        line = Text("IDS_CFrameMonitorWnd_str23").arg(f);
        break;
    case enFrameKind::Values:
        line = Text("IDS_CFrameMonitorWnd_str24").arg(f, Values(d.values));
        break;
    case enFrameKind::Status:
        line = Text("IDS_CFrameMonitorWnd_str25").arg(f).arg(d.byCode);
        break;
    case enFrameKind::Exception:
        line = Text("IDS_CFrameMonitorWnd_str26").arg(f).arg(d.byCode).arg(ExceptionName(d.byCode));
        break;
    case enFrameKind::Unknown:
        line = Text("IDS_CFrameMonitorWnd_str31");
        break;
    }
    // The verdict is appended only when Verdict returned text.
    return verdict.isEmpty() ? line : line + QStringLiteral(" — ") + verdict;
}

QString CLinkTexts::Line(enCommuType type, const tagCapturedFrame& frame) const {
    // The column order here is the order of the saved and copied lines.
    return QStringList{Time(frame.nTimeUs), Direction(frame.bSent), Device(type, frame.nDevAddr),
                       Hex(frame.bytes), Decoded(type, frame)}
        .join('\t');
}
