// Replays fuzz inputs through a harness without libFuzzer: every file of the
// folders (or the files) named on the command line, in name order. A crash
// names the file being replayed; a harness that returns non-zero fails too.
//
// With --mutate-seconds=N the replay goes on for N seconds with inputs made
// from the replayed ones (bytes flipped, runs cut, copied or spliced from
// another input, numbers past every limit written in): a short fuzz run that
// needs no libFuzzer build. --seed=S (default: the time) chooses them; the
// input a crash came from is written to fuzz-crash-<seed>-<n> in the current
// folder and named, so that it can be replayed as a file.

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <chrono>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// Written before each run so that the signal handler needs no allocation.
char g_current[4096];
// A made input being run, and where a crash writes it (empty: a file runs).
const std::vector<uint8_t>* g_made = nullptr;
char g_madePath[256];

void reportCrash(int signal)
{
    ssize_t ignored = 0;
    if (g_made && g_madePath[0]) {
        const int fd = ::open(g_madePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ignored = write(fd, g_made->data(), g_made->size());
            ::close(fd);
        }
    }
    const char prefix[] = "fuzz replay: crashed on ";
    ignored = write(STDERR_FILENO, prefix, sizeof prefix - 1);
    ignored = write(STDERR_FILENO, g_current, std::strlen(g_current));
    ignored = write(STDERR_FILENO, "\n", 1);
    (void)ignored;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Texts that readers must refuse or clamp, written over a part of an input.
const char* const g_extremes[] = {"1e300", "-1e300", "inf", "nan", "-1", "0", "4294967296", "-2147483649",
                                  "99999999999999999999", "\"\"", "\"k\":1,\"k\":2", "<a><a><a>", "&#0;", "\xff\xfe"};

// One input made from the corpus.
std::vector<uint8_t> mutate(const std::vector<std::vector<uint8_t>>& corpus, std::mt19937_64& random)
{
    std::vector<uint8_t> input = corpus[random() % corpus.size()];
    constexpr size_t maxSize = 1 << 16;
    const int edits = 1 + int(random() % 4);
    for (int e = 0; e < edits; ++e) {
        const size_t size = input.size();
        const size_t at = size ? random() % size : 0;
        const size_t span = size ? 1 + random() % std::min<size_t>(size - at, 64) : 0;
        switch (random() % 7) {
        case 0: // flip bits
            if (size)
                input[at] ^= uint8_t(1u << (random() % 8));
            break;
        case 1: // a random byte
            if (size)
                input[at] = uint8_t(random());
            break;
        case 2: // cut a run
            input.erase(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + span));
            break;
        case 3: // copy a run elsewhere
            if (size && size + span <= maxSize) {
                const std::vector<uint8_t> run(input.begin() + std::ptrdiff_t(at),
                                               input.begin() + std::ptrdiff_t(at + span));
                const size_t to = random() % (input.size() + 1);
                input.insert(input.begin() + std::ptrdiff_t(to), run.begin(), run.end());
            }
            break;
        case 4: { // splice the tail of another input
            const std::vector<uint8_t>& other = corpus[random() % corpus.size()];
            if (!other.empty()) {
                const size_t from = random() % other.size();
                input.resize(at);
                input.insert(input.end(), other.begin() + std::ptrdiff_t(from), other.end());
            }
            break;
        }
        case 5: { // a number or text past the limits over a run
            const char* text = g_extremes[random() % std::size(g_extremes)];
            const size_t length = std::strlen(text);
            if (size)
                input.erase(input.begin() + std::ptrdiff_t(at), input.begin() + std::ptrdiff_t(at + span));
            input.insert(input.begin() + std::ptrdiff_t(std::min(at, input.size())), text, text + length);
            break;
        }
        default: // cut the end
            input.resize(at);
            break;
        }
        if (input.size() > maxSize)
            input.resize(maxSize);
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    for (int s : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL})
        std::signal(s, reportCrash);

    std::vector<std::filesystem::path> files;
    double mutateSeconds = 0.0;
    unsigned long long seed = static_cast<unsigned long long>(std::chrono::system_clock::now().time_since_epoch().count());
    for (int i = 1; i < argc; ++i) {
        const std::string option(argv[i]);
        if (option.rfind("--mutate-seconds=", 0) == 0) {
            mutateSeconds = std::atof(option.c_str() + 17);
            continue;
        }
        if (option.rfind("--seed=", 0) == 0) {
            seed = std::strtoull(option.c_str() + 7, nullptr, 10);
            continue;
        }
        const std::filesystem::path arg(argv[i]);
        std::error_code error;
        if (std::filesystem::is_directory(arg, error)) {
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
        } else if (std::filesystem::is_regular_file(arg, error)) {
            files.push_back(arg);
        } else {
            std::fprintf(stderr, "fuzz replay: %s is neither a file nor a folder\n", argv[i]);
            return 2;
        }
    }
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        std::fprintf(stderr, "fuzz replay: no input to replay\n");
        return 2;
    }

    int failures = 0;
    std::vector<std::vector<uint8_t>> corpus;
    for (const auto& file : files) {
        std::snprintf(g_current, sizeof g_current, "%s", file.c_str());
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const int rc = LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
        if (rc != 0) {
            std::fprintf(stderr, "fuzz replay: %s returned %d\n", g_current, rc);
            ++failures;
        }
        corpus.push_back(bytes);
    }
    std::printf("fuzz replay: %zu inputs, %d failed\n", files.size(), failures);
    if (mutateSeconds <= 0.0 || failures != 0)
        return failures == 0 ? 0 : 1;

    std::mt19937_64 random(seed);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(mutateSeconds);
    unsigned long long made = 0;
    while (std::chrono::steady_clock::now() < end) {
        const std::vector<uint8_t> input = mutate(corpus, random);
        std::snprintf(g_madePath, sizeof g_madePath, "fuzz-crash-%llu-%llu", seed, made);
        std::snprintf(g_current, sizeof g_current, "made input %llu of seed %llu (written to %s)", made, seed,
                      g_madePath);
        g_made = &input;
        const int rc = LLVMFuzzerTestOneInput(input.data(), input.size());
        g_made = nullptr;
        if (rc != 0) {
            std::fprintf(stderr, "fuzz replay: %s returned %d\n", g_current, rc);
            return 1;
        }
        ++made;
    }
    std::printf("fuzz replay: %llu made inputs in %.0f s (seed %llu), none failed\n", made, mutateSeconds, seed);
    return 0;
}
