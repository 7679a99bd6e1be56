// Pictures of the Link view and the frame monitor in every language, run by hand:
//   bench/LinkViewScreenshots <data folder> <output folder>   (under xvfb-run)
#include "FakeLink.h"
#include "FormViewLink.h"
#include "FrameMonitorWnd.h"
#include "ModbusFrame.h"
#include "ScreenshotRun.h"

#include <QApplication>

using namespace linktest;

namespace {

// Records 1250 sends, of which 13 are flagged (every 100th). It then records 1236 answers with
// result 0, timed 1800 to 2775 µs in steps of 25, and one answer with result 3. Seven failures of
// three kinds follow, and stream packets 1 to 5000 with keys 1200 and 3100 left out.
std::shared_ptr<CLinkCounters> SampleCounters() {
    auto counters = std::make_shared<CLinkCounters>();
    for (int i = 0; i < 1250; ++i)
        counters->CountSent(i % 100 == 0);
    for (int i = 0; i < 1236; ++i)
        counters->CountAnswer(0, 1800 + static_cast<uint64_t>(i % 40) * 25);
    counters->CountAnswer(3, 2100);
    for (uint8_t failure : {100, 100, 100, 100, 101, 101, 102})
        counters->CountFailure(failure);
    for (uint32_t key = 1; key <= 5000; ++key)
        if (key != 1200 && key != 3100)
            counters->CountStreamPacket(key);
    return counters;
}

tagCapturedFrame Frame(bool sent, uint32_t device, const Bytes& bytes,
                       enFrameVerdict verdict = enFrameVerdict::Request, uint8_t result = 0) {
    tagCapturedFrame f;
    f.bSent = sent;
    f.nDevAddr = device;
    f.bytes = bytes;
    // A sent frame is always a Request, whatever verdict is passed.
    f.enVerdict = sent ? enFrameVerdict::Request : verdict;
    f.byResult = result;
    return f;
}

Bytes Request(uint32_t slave, uint8_t function, uint32_t reg, std::vector<uint16_t> values,
              uint32_t count) {
    tagTaskItem t{};
    t.nDevAddr = slave;
    t.byFunCode = function;
    t.nRegAddr = reg;
    t.nCount = count;
    std::copy(values.begin(), values.end(), t.wData);
    // The buffer is made large enough, then cut to the length BuildSerialRequest returns.
    Bytes frame(64);
    frame.resize(BuildSerialRequest(t, frame));
    return frame;
}

void FillCapture(CFrameCapture& capture) {
    capture.Open();
    capture.Add(Frame(true, 1, Request(1, 3, 0x2103, {}, 2)));
    capture.Add(Frame(false, 1, ModbusReadAnswer(1, {410, 7}), enFrameVerdict::Accepted));
    capture.Add(Frame(true, 2, Request(2, 6, 6, {6000}, 1)));
    capture.Add(Frame(false, 2, ModbusException(2, 6, 3), enFrameVerdict::Exception, 3));
    capture.Add(Frame(true, 1, Request(1, 3, 0x1000, {}, 4)));
    Bytes broken = ModbusReadAnswer(1, {5000, 0, 12, 380});
    // Changing the last byte breaks the frame's check, which matches its CrcError verdict.
    broken.back() ^= 0x5A;
    capture.Add(Frame(false, 1, broken, enFrameVerdict::CrcError, 101));
    capture.Add(Frame(true, 3, Request(3, 3, 0x1000, {}, 1)));
    // The timed-out request gets an empty frame.
    capture.Add(Frame(false, 3, {}, enFrameVerdict::Timeout, 100));
    capture.Add(Frame(true, 1, Request(1, 16, 5, {500, 2500}, 2)));
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    tagScreenshotRun run;
    if (!ParseScreenshotArgs(argc, argv, run))
        return 2;
    // Called once per shipped language, with a suffix that keeps the file names apart.
    ForEachShippedLanguage(run, [&](CKSLanHandle& lan, const QString& suffix) {
        const auto counters = SampleCounters();
        // Each language gets fresh counters, which the view reads through the lambda.
        CFormViewLink view(lan, [counters] { return counters; });
        view.resize(520, 470);
        SaveScreenshot(view, run.out, "LinkView" + suffix);

        const auto capture = std::make_shared<CFrameCapture>();
        CFrameMonitorWnd monitor(lan, [capture] {
            return std::vector<tagMonitoredLink>{
                {"COM9: drive1, drive2, drive3", capture, COMMU_TYPE_SERIAL}};
        });
        monitor.resize(1100, 380);
        monitor.show();
        FillCapture(*capture);
        // Poll moves the captured frames into the table before the picture is taken.
        monitor.Poll();
        SaveScreenshot(monitor, run.out, "FrameMonitor" + suffix);
        monitor.close();
    });
    return 0;
}
