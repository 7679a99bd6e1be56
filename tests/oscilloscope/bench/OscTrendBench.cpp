// Times the trend's painting of 20 channels × 1,280,000 samples (span = the whole ring,
// 1000 pixels wide) against a straightforward per-column min/max walk over the same
// samples with the same strokes, in the same run; then the block intake with 20
// channels while another thread paints at 30 frames per second, against the stream
// rate (one 64-sample block per channel per 32 ms).
// Painting is timed in CPU seconds of the painting thread, the intake in wall time.
// Last, the resident memory the data store takes (against its rings' raw size) and the
// process's CPU while 20 channels stream at their own rate and the view paints every
// 40 ms, with the trend and with the walk; both read from /proc.
// Usage: OscTrendBench [CPU seconds per round] [rounds]
#include "CommuDefine.h"
#include "DatabaseTypes.h"
#include "OscData.h"
#include "OscIntake.h"
#include "Trend.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1000;
constexpr int kHeight = 400;
constexpr int32_t kNewest =
    64 * 12153 - 1; // the last sample of a block; the walk crosses the ring's end

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void SetUpChannels(COscData& data, const tagSignalTable& table) {
    for (int i = 0; i < kOscChannels; ++i) {
        tagOscDrive drive;
        drive.nPosition = i;
        drive.nLinkKind = kOscLinkEthernet;
        data.TakeSignal(table, 0, drive);
        tagOscChannel& c = data.Channel(i);
        c.nShowMax = 40000;
        c.nShowMin = -40000;
        c.nDecimal = -1;
    }
}

// Waves of `period` samples (plus a little noise): a period shorter than a pixel column
// (1,280 samples) makes every column a tall stroke, a long one a thin curve.
void FillRings(COscData& data, double period) {
    uint32_t seed = 1;
    for (int i = 0; i < kOscChannels; ++i) {
        int32_t* ring = data.Ring(i);
        for (int32_t s = 0; s < kOscRingSamples; ++s) {
            seed = seed * 1103515245u + 12345u;
            const double wave = 20000.0 * std::sin(2.0 * M_PI * s / (period * (1.0 + 0.05 * i)));
            ring[s] = static_cast<int32_t>(wave) + int32_t(seed >> 22) - 512;
        }
        data.RingWritten(i);
    }
}

// The straightforward way: every sample of every column is looked at; the strokes are
// drawn as the trend draws them, so that only finding the columns' ranges differs.
void DrawColumnsByWalk(QPainter& painter, const tagOscChannel& c, const tagTrendView& view,
                       std::vector<QLineF>& lines, std::vector<QRect>& strokes) {
    const double top = 0;
    const double bottom = kHeight;
    const double range = double(c.nShowMax) - c.nShowMin;
    auto y = [&](int32_t v) {
        return std::clamp(bottom - (v - c.nShowMin) * (bottom - top) / range, top, bottom);
    };
    const double perPixel = double(view.nSpan) / kWidth;
    lines.clear();
    strokes.clear();
    bool joined = false;
    double previousTop = 0.0;
    double previousBottom = 0.0;
    for (int col = 0; col < kWidth; ++col) {
        const int64_t k0 = static_cast<int64_t>(col * perPixel);
        const int64_t k1 =
            std::min<int64_t>(static_cast<int64_t>((col + 1) * perPixel), view.nTotal);
        bool any = false;
        int32_t lo = 0, hi = 0;
        for (int64_t k = k0; k < k1; ++k) {
            int64_t index = view.nNewest - k;
            if (index < 0)
                index += kOscRingSamples;
            const int32_t v = c.pRing[index];
            if (v == EMPTY_SAMPLE)
                continue;
            if (!any) {
                any = true;
                lo = hi = v;
            }
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        if (!any) {
            joined = false;
            continue;
        }
        const double x = kWidth - col;
        const double top = y(hi);
        const double bottom = y(lo);
        if (joined && bottom < previousTop)
            lines.emplace_back(x + 1, previousTop, x, bottom);
        else if (joined && top > previousBottom)
            lines.emplace_back(x + 1, previousBottom, x, top);
        strokes.emplace_back(static_cast<int>(x), static_cast<int>(std::lround(top)), 1,
                             static_cast<int>(std::lround(bottom) - std::lround(top) + 1));
        previousTop = top;
        previousBottom = bottom;
        joined = true;
    }
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    for (const QRect& stroke : strokes)
        painter.fillRect(stroke, painter.pen().color());
}

// CPU time of this thread: the machine is shared, so wall time would mostly measure
// the other processes.
double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Frames per second of this thread's CPU time.
template <typename Paint> double FramesPerSecond(double seconds, Paint paint) {
    QImage image(kWidth + 20, kHeight + 20, QImage::Format_RGB32);
    int frames = 0;
    const double start = ThreadSeconds();
    while (ThreadSeconds() - start < seconds || frames == 0) {
        image.fill(Qt::black);
        QPainter painter(&image);
        paint(painter);
        ++frames;
    }
    return frames / (ThreadSeconds() - start);
}

// Resident set size of this process in bytes (VmRSS of /proc/self/status).
int64_t ResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

// User plus system CPU seconds of this process (fields 14 and 15 of /proc/self/stat).
double ProcessCpuSeconds() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name may hold spaces: count fields from its closing parenthesis.
    std::size_t at = text.rfind(')');
    if (at == std::string::npos)
        return -1.0;
    const char* p = text.c_str() + at + 2; // field 3
    unsigned long long utime = 0, stime = 0;
    for (int field = 3; field < 14; ++field)
        p = std::strchr(p, ' ') + 1;
    std::sscanf(p, "%llu %llu", &utime, &stime);
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Paints into its own image every `intervalMs` until `stop`, counting the frames.
template <typename Paint>
std::thread StartPainter(int intervalMs, std::atomic<bool>& stop, std::atomic<int>& frames,
                         Paint paint) {
    return std::thread([intervalMs, &stop, &frames, paint] {
        QImage image(kWidth + 20, kHeight + 20, QImage::Format_RGB32);
        while (!stop) {
            const auto next = Clock::now() + std::chrono::milliseconds(intervalMs);
            image.fill(Qt::black);
            QPainter p(&image);
            paint(p);
            p.end();
            ++frames;
            std::this_thread::sleep_until(next);
        }
    });
}

// One stream packet: a 64-sample block for each of the 20 channels, under `key`.
class CStreamSource {
public:
    explicit CStreamSource(uint32_t key) : m_packet(kOscChannels), m_key(key) {
        for (int i = 0; i < kOscChannels; ++i)
            m_packet[i].wChannel = static_cast<uint16_t>(i + 1);
    }
    // Returns the blocks the intake took.
    int Send(COscIntake& intake) {
        for (auto& block : m_packet)
            for (int j = 0; j < kOscBlockSamples; ++j)
                block.wSample[j] = static_cast<uint16_t>(m_key * 7 + j);
        return intake.OnStreamPacket(m_drive, kOscChannels, m_key++, m_packet.data()).nTaken;
    }

private:
    std::vector<tagEthernetOscilloBody> m_packet;
    tagOscStreamDrive m_drive;
    uint32_t m_key;
};

struct tagIntakeRun {
    double blocksPerSecond;
    uint64_t lost;
    int frames;
};

// Packets of 20 blocks as fast as the intake takes them, while a thread paints at 30 fps.
tagIntakeRun MeasureIntake(COscData& data, CTrend& trend, double seconds) {
    COscIntake intake(data, trend.State());
    intake.SetRunning(true);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    std::thread painter = StartPainter(33, stop, frames, [&](QPainter& p) { trend.DrawCurves(p); });
    CStreamSource source(data.Channel(0).nLastKey + 1);
    uint64_t sent = 0;
    uint64_t taken = 0;
    const auto start = Clock::now();
    const auto end = start + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        taken += source.Send(intake);
        sent += kOscChannels;
    }
    const std::chrono::duration<double> spent = Clock::now() - start;
    stop = true;
    painter.join();
    return {double(taken) / spent.count(), sent - taken, frames.load()};
}

struct tagScopeRun {
    double cpuShare; // CPU seconds of the process per wall second
    uint64_t lost;
    int frames;
};

// The scope at work: one packet of 20 blocks every 32 ms, painting every 40 ms.
template <typename Paint>
tagScopeRun MeasureRunningScope(COscData& data, CTrend& trend, double seconds, Paint paint) {
    COscIntake intake(data, trend.State());
    intake.SetRunning(true);
    std::atomic<bool> stop{false};
    std::atomic<int> frames{0};
    CStreamSource source(data.Channel(0).nLastKey + 1);
    uint64_t sent = 0;
    uint64_t taken = 0;
    const double cpu0 = ProcessCpuSeconds();
    const auto start = Clock::now();
    std::thread painter = StartPainter(40, stop, frames, paint);
    for (auto next = start; next < start + std::chrono::duration<double>(seconds);) {
        next += std::chrono::milliseconds(32);
        taken += source.Send(intake);
        sent += kOscChannels;
        std::this_thread::sleep_until(next);
    }
    stop = true;
    painter.join();
    const std::chrono::duration<double> spent = Clock::now() - start;
    return {(ProcessCpuSeconds() - cpu0) / spent.count(), sent - taken, frames.load()};
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const double seconds = argc > 1 ? std::max(0.2, std::atof(argv[1])) : 2.0;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    tagSignalTable table;
    table.entries.resize(1);
    table.entries[0].name = "bench";
    const int64_t residentBefore = ResidentBytes();
    COscData data;
    SetUpChannels(data, table);
    const int64_t storeBytes = ResidentBytes() - residentBefore;
    CTrend trend(data);
    trend.SetPlotRect(0, 0, kWidth, kHeight);
    trend.State().SetNewest(kNewest, kOscRingSamples);
    trend.SetSpan(kOscRingSamples);
    const tagTrendView view = trend.State().View();

    for (const double period : {40.0, 200000.0}) {
        FillRings(data, period);
        std::vector<double> walk;
        std::vector<double> pyramid;
        std::vector<QLineF> lines;
        std::vector<QRect> strokes;
        for (int r = 0; r < rounds; ++r) {
            walk.push_back(FramesPerSecond(seconds, [&](QPainter& p) {
                for (int i = 0; i < kOscChannels; ++i) {
                    p.setPen(QColor(Qt::red));
                    DrawColumnsByWalk(p, data.Channel(i), view, lines, strokes);
                }
            }));
            pyramid.push_back(FramesPerSecond(seconds, [&](QPainter& p) { trend.DrawCurves(p); }));
        }
        const double w = Median(walk);
        const double t = Median(pyramid);
        std::printf("painting 20 channels x %d samples at %d px, waves of %.0f samples "
                    "(medians of %d rounds of %.1f s)\n",
                    kOscRingSamples, kWidth, period, rounds, seconds);
        std::printf("  per-column walk: %8.1f frames/s\n", w);
        std::printf("  trend (pyramid): %8.1f frames/s  (%.1fx)\n", t, t / w);
    }

    const double streamRate = kOscChannels * 1000.0 / 32.0;
    const tagIntakeRun run = MeasureIntake(data, trend, seconds);
    std::printf("intake with 20 channels while painting at 30 fps (%d frames painted):\n",
                run.frames);
    std::printf("  %.0f blocks/s, %.0fx the stream rate of %.0f blocks/s, %llu blocks lost\n",
                run.blocksPerSecond, run.blocksPerSecond / streamRate, streamRate,
                static_cast<unsigned long long>(run.lost));

    const double rawMb = double(kOscRings) * kOscRingSamples * sizeof(int32_t) / 1e6;
    std::printf("data store: %.1f MB resident, %.2fx the rings' raw %.1f MB\n", storeBytes / 1e6,
                storeBytes / 1e6 / rawMb, rawMb);

    const double scopeSeconds = std::max(2.0, 3 * seconds);
    std::vector<QLineF> lines;
    std::vector<QRect> strokes;
    const tagScopeRun byTrend =
        MeasureRunningScope(data, trend, scopeSeconds, [&](QPainter& p) { trend.DrawCurves(p); });
    const tagScopeRun byWalk = MeasureRunningScope(data, trend, scopeSeconds, [&](QPainter& p) {
        const tagTrendView now = trend.State().View();
        for (int i = 0; i < kOscChannels; ++i) {
            p.setPen(QColor(Qt::red));
            DrawColumnsByWalk(p, data.Channel(i), now, lines, strokes);
        }
    });
    std::printf("running scope, 20 channels at the stream rate, painting every 40 ms "
                "(%.0f s each):\n",
                scopeSeconds);
    std::printf("  with the trend: %5.1f %% of one core (%d frames, %llu blocks lost)\n",
                100 * byTrend.cpuShare, byTrend.frames,
                static_cast<unsigned long long>(byTrend.lost));
    std::printf("  with the walk:  %5.1f %% of one core (%d frames, %llu blocks lost)\n",
                100 * byWalk.cpuShare, byWalk.frames, static_cast<unsigned long long>(byWalk.lost));
    return run.lost + byTrend.lost + byWalk.lost == 0 ? 0 : 1;
}
