/*
 * Runs work in a child process through CChildRun::Run under tight limits and checks what comes
 * back. Each result is checked for how the child ended, its exit code, the bytes it wrote to the
 * descriptor it was given, and that no child process is left afterwards. One well-behaved child, a
 * table of misbehaving ones and an oversized allocation are covered. Describe is checked only for
 * a telltale phrase, so its wording can change around that phrase.
 */
#include "ChildRun.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs inside the child, so a failed write ends it at once with status 3 through _exit, which
// skips exit handlers and the stdio buffers copied from the test process.
void Say(int fd, const char* text) {
    if (write(fd, text, std::strlen(text)) < 0)
        _exit(3);
}

// One CPU second, three seconds of wall time, 256 MiB of memory and 64 KiB of output; the memory
// limit is a quarter of the 1 GiB the allocation test asks for.
tagChildLimits Tight() {
    tagChildLimits limits;
    limits.cpuSeconds = 1;
    limits.wallMilliseconds = 3000;
    limits.memoryBytes = size_t{256} << 20;
    limits.maxOutputBytes = 1 << 16;
    return limits;
}

// True when this process has no child left, reaped or not.
bool NoChildLeft() {
    // A finished but unreaped child makes waitpid return its pid instead of -1, so this holds only
    // when Run has reaped everything it started.
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

} // namespace

TEST(ChildRun, CollectsWhatAWellBehavedChildWrites) {
    const tagChildResult result = CChildRun::Run([](int fd) { Say(fd, "rows"); }, Tight());
    EXPECT_EQ(result.end, enChildEnd::Exited);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.output, "rows");
    EXPECT_TRUE(NoChildLeft());
}

TEST(ChildRun, EveryMisbehaviourEndsInAResultAndLeavesNoProcess) {
    struct Case {
        const char* name;
        void (*work)(int fd);
        enChildEnd end;
        const char* description;
        int wallMilliseconds = 1500;
    };
    const Case cases[] = {
        {"crash", [](int fd) { Say(fd, "half"), raise(SIGSEGV); }, enChildEnd::Signalled,
         "crashed"},
        {"endless computing",
         [](int) {
             // volatile keeps the compiler from dropping this side-effect-free endless loop, so
             // the child really burns CPU until the limit stops it.
             volatile unsigned spins = 0;
             for (;;)
                 spins = spins + 1u;
         },
         enChildEnd::Signalled, "CPU time limit", 20000}, // a shared machine is slow
        {"blocked forever", [](int) { pause(); }, enChildEnd::TimedOut, "time limit"},
        {"closes its output, then hangs", [](int fd) { close(fd), pause(); }, enChildEnd::TimedOut,
         "time limit"},
        {"floods its output",
         [](int fd) {
             for (;;)
                 Say(fd, "flood flood flood flood flood flood flood flood");
         },
         enChildEnd::OutputTooLarge, "more data"},
        {"fails", [](int) { _exit(7); }, enChildEnd::Exited, "status 7"},
        // Unwinding would run the rest of the caller (here: the rest of the tests) twice.
        {"throws", [](int) { throw std::bad_alloc(); }, enChildEnd::Exited, "status 125"},
    };
    tagChildLimits limits = Tight();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the wall limit changes per case; the endless loop gets 20 seconds, so its one CPU
        // second runs out first and it ends by signal rather than by time-out.
        limits.wallMilliseconds = c.wallMilliseconds;
        const tagChildResult result = CChildRun::Run(c.work, limits);
        EXPECT_EQ(result.end, c.end);
        // Holds for every case, the flood included: Run never hands back more than maxOutputBytes.
        EXPECT_LE(result.output.size(), limits.maxOutputBytes);
        EXPECT_NE(CChildRun::Describe(result).find(c.description), std::string::npos)
            << CChildRun::Describe(result);
        EXPECT_TRUE(NoChildLeft());
    }
}

TEST(ChildRun, MemoryBeyondTheLimitIsNotGranted) {
    const tagChildLimits limits = Tight();
    const tagChildResult result = CChildRun::Run(
        [](int fd) {
            const size_t size = size_t{1} << 30;
            auto* block = static_cast<char*>(std::malloc(size));
            if (!block) {
                Say(fd, "refused");
                return;
            }
            std::memset(block, 1, size);
            Say(fd, block[size - 1] == 1 ? "granted" : "?");
            std::free(block);
        },
        limits);
    // Either the allocation fails inside the child or the allocator ends it (a sanitizer
    // ends it by a signal or with status 1, as its options say).
    EXPECT_NE(result.output, "granted");
    const bool ended = result.end != enChildEnd::Exited || result.exitCode != 0;
    EXPECT_TRUE(result.output == "refused" || ended) << CChildRun::Describe(result);
}
