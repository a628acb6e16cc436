// Start-up figures of whole processes, each run in a fresh program folder.
//
//   launcher first-frame RUNS PROGRAM MODULE BARE   first frame of the program (first start in an
//                                                   empty folder, and a later start that finds
//                                                   its files) and of the bare window
//   launcher tree RUNS PROGRAM MODULE               launch to all nine default files on disk
//   launcher picker RUNS PROGRAM MODULE BARE        first frame of the picker (three children)
//                                                   and of the bare window
//
// The launch time is taken on CLOCK_MONOTONIC right before fork() and handed to the child
// in SUMWICK_BENCH_T0_NS; the benchmark builds read it and print their first frame. They
// also write their start-up steps to the file named in SUMWICK_BENCH_TRACE, and first-frame
// and picker print the medians of those steps, the program's beside the bare window's, with
// the dynamic linker's own figures (LD_DEBUG=statistics) from one more start of each.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

long long monotonicNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000000LL + t.tv_nsec;
}

struct ProgramFolder {
    fs::path dir;
    fs::path exe;
    ProgramFolder(const fs::path &program, const std::string &module)
    {
        char tmpl[] = "/tmp/sumwick-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        exe = dir / program.filename();
        fs::copy_file(program, exe);
        if (!module.empty()) {
            fs::copy_file(module, dir / fs::path(module).filename());
            // The sound and report modules travel with it, as installed.
            for (const char *name : {"sumwick_sound.so", "sumwick_report.so"}) {
                const fs::path other = fs::path(module).parent_path() / name;
                if (fs::exists(other))
                    fs::copy_file(other, dir / other.filename());
            }
        }
    }
    ~ProgramFolder()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

double median(std::vector<double> v);

// The steps of many starts: per step, when it ended and how long it took, in ms.
struct Breakdown {
    std::map<std::string, std::vector<double>> at, took;
    int starts = 0;

    void read(const fs::path &file)
    {
        std::ifstream in(file);
        std::string line;
        bool any = false;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            double a = 0, t = 0;
            std::string name;
            if (!(s >> a >> t) || !std::getline(s >> std::ws, name))
                continue;
            at[name].push_back(a);
            took[name].push_back(t);
            any = true;
        }
        starts += any;
    }
};

void printBreakdowns(const char *title, const Breakdown &program, const Breakdown &bare)
{
    // Rows in the order the program reaches them; the bare window's own steps among them.
    std::vector<std::pair<double, std::string>> rows;
    for (const auto &[name, v] : program.at)
        rows.emplace_back(median(v), name);
    for (const auto &[name, v] : bare.at)
        if (!program.at.count(name))
            rows.emplace_back(median(v), name);
    std::sort(rows.begin(), rows.end());
    std::printf("%s: start-up steps, medians in ms (at = since fork, took = the step itself; "
                "%d and %d starts)\n",
                title, program.starts, bare.starts);
    std::printf("  %-50s %9s %9s   %9s %9s\n", "step", "took", "at", "bare took", "bare at");
    const auto cell = [](const std::map<std::string, std::vector<double>> &m,
                         const std::string &name) {
        char buf[32] = "        -";
        if (auto it = m.find(name); it != m.end())
            std::snprintf(buf, sizeof buf, "%9.2f", median(it->second));
        return std::string(buf);
    };
    for (const auto &[when, name] : rows)
        std::printf("  %-50s %s %s   %s %s\n", name.c_str(), cell(program.took, name).c_str(),
                    cell(program.at, name).c_str(), cell(bare.took, name).c_str(),
                    cell(bare.at, name).c_str());
}

// The dynamic linker's report of one start (LD_DEBUG=statistics), its cycles also in ms at
// the processor's nominal clock.
void printLinker(const char *who, const std::string &report)
{
    double mhz = 0;
    {
        std::ifstream cpu("/proc/cpuinfo");
        std::string line;
        while (mhz == 0 && std::getline(cpu, line))
            if (line.rfind("cpu MHz", 0) == 0)
                mhz = std::atof(line.c_str() + line.find(':') + 1);
    }
    std::printf("  dynamic linker, %s:\n", who);
    std::istringstream in(report);
    std::string line;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        std::string what = tab == std::string::npos ? line : line.substr(tab + 1);
        what.erase(0, what.find_first_not_of(' '));
        if (what.empty() || what.find("statistics") != std::string::npos)
            continue;
        const auto cycles = what.find(" cycles");
        if (cycles != std::string::npos && mhz > 0) {
            const auto colon = what.find(':');
            const double n = std::atof(what.c_str() + colon + 1);
            std::printf("    %s  (~%.2f ms)\n", what.c_str(), n / (mhz * 1000.0));
        } else {
            std::printf("    %s\n", what.c_str());
        }
    }
}

struct Child {
    pid_t pid = -1;
    int out = -1;
    long long startNs = 0;
};

// The child's temp folder is inside its program folder, so the lock file that a killed
// run leaves behind goes away with the folder.
Child launch(const fs::path &exe, bool linkerStatistics = false)
{
    const fs::path tmp = exe.parent_path() / "tmp";
    fs::create_directory(tmp);
    int pipeFd[2];
    if (pipe(pipeFd) != 0)
        std::exit(2);
    Child c;
    c.startNs = monotonicNs();
    c.pid = fork();
    if (c.pid == 0) {
        setenv("SUMWICK_BENCH_T0_NS", std::to_string(c.startNs).c_str(), 1);
        setenv("TMPDIR", tmp.c_str(), 1);
        setenv("SUMWICK_BENCH_TRACE", (exe.parent_path() / "trace.txt").c_str(), 1);
        if (linkerStatistics) {
            setenv("LD_DEBUG", "statistics", 1);
            setenv("LD_DEBUG_OUTPUT", (exe.parent_path() / "ld").c_str(), 1);
        }
        dup2(pipeFd[1], 1);
        close(pipeFd[0]);
        close(pipeFd[1]);
        execl(exe.c_str(), exe.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(pipeFd[1]);
    c.out = pipeFd[0];
    return c;
}

void finish(Child &c)
{
    kill(c.pid, SIGKILL);
    waitpid(c.pid, nullptr, 0);
    close(c.out);
}

// The "first_frame_ms" the child prints, or nothing after 30 s.
// template: a data tree copied in first, for a start that finds its files in place.
// steps: where the start's trace goes; linker: where the dynamic linker's statistics go.
std::optional<double> firstFrame(const fs::path &program, const std::string &module,
                                 const fs::path &dataTree = {}, Breakdown *steps = nullptr,
                                 std::string *linker = nullptr)
{
    ProgramFolder folder(program, module);
    if (!dataTree.empty())
        fs::copy(dataTree, folder.dir / "inc", fs::copy_options::recursive);
    Child c = launch(folder.exe, linker != nullptr);
    std::string text;
    char buf[256];
    const long long deadline = monotonicNs() + 30'000'000'000LL;
    while (monotonicNs() < deadline) {
        pollfd p{c.out, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0)
            continue;
        const ssize_t n = read(c.out, buf, sizeof buf);
        if (n <= 0)
            break;
        text.append(buf, static_cast<size_t>(n));
        if (text.find('\n') != std::string::npos)
            break;
    }
    const pid_t pid = c.pid;
    finish(c);
    if (steps)
        steps->read(folder.dir / "trace.txt");
    if (linker) {
        std::ifstream in(folder.dir / ("ld." + std::to_string(pid)));
        linker->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto at = text.find("first_frame_ms ");
    if (at == std::string::npos)
        return std::nullopt;
    return std::atof(text.c_str() + at + 15);
}

// keep: where to copy the written tree to, if anywhere.
std::optional<double> treeWritten(const fs::path &program, const std::string &module,
                                  const fs::path &keep = {})
{
    static const char *files[] = {"inc/temp/level.html", "inc/img/level1.jpg",
                                  "inc/img/level2.jpg",  "inc/img/level3.jpg",
                                  "inc/img/level4.jpg",  "inc/data/mylevel.ini",
                                  "inc/read.txt",        "inc/data/config.ini",
                                  "inc/data/appuser.ini"};
    ProgramFolder folder(program, module);
    Child c = launch(folder.exe);
    std::optional<double> result;
    const long long deadline = c.startNs + 30'000'000'000LL;
    while (monotonicNs() < deadline) {
        const bool all = std::all_of(std::begin(files), std::end(files), [&](const char *f) {
            return fs::exists(folder.dir / f);
        });
        if (all) {
            result = static_cast<double>(monotonicNs() - c.startNs) / 1e6;
            if (!keep.empty())
                fs::copy(folder.dir / "inc", keep, fs::copy_options::recursive);
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    finish(c);
    return result;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void print(const char *name, const std::vector<double> &v, const char *unit)
{
    if (v.empty()) {
        std::printf("%s: failed\n", name);
        return;
    }
    std::printf("%s: %.1f %s (median of %zu, min %.1f, max %.1f)\n", name, median(v), unit,
                v.size(), *std::min_element(v.begin(), v.end()),
                *std::max_element(v.begin(), v.end()));
}

// The reference window that shows the same screen: its first frame, its ratio to the bare
// window and the program's ratio to it.
void printContent(const std::string &prefix, const std::vector<double> &shown,
                  const std::vector<double> &bare, const std::vector<double> &program,
                  const char *what)
{
    print((prefix + "_ms_content").c_str(), shown, "ms");
    if (!shown.empty() && !bare.empty() && !program.empty())
        std::printf("%s_ratio_content: %.2f (%s; the program over it: %.2f)\n", prefix.c_str(),
                    median(shown) / median(bare), what, median(program) / median(shown));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s first-frame|tree|picker RUNS PROGRAM MODULE [BARE [CONTENT]]\n",
                     argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    const int runs = std::atoi(argv[2]);
    const fs::path program = fs::absolute(argv[3]);
    const std::string module = fs::absolute(argv[4]).string();

    if (mode == "first-frame" && argc >= 6) {
        const fs::path bare = fs::absolute(argv[5]);
        const fs::path content = argc >= 7 ? fs::absolute(argv[6]) : fs::path();
        // One unmeasured run of each, so both start from a warm file cache. The first start
        // leaves a data tree behind for the later starts (the program's own files).
        char tmpl[] = "/tmp/sumwick-bench-tree-XXXXXX";
        const fs::path tree = fs::path(mkdtemp(tmpl)) / "inc";
        treeWritten(program, module, tree);
        firstFrame(bare, {});
        if (!content.empty())
            firstFrame(content, {});
        std::vector<double> real, again, ref, shown;
        Breakdown realSteps, refSteps;
        for (int i = 0; i < runs; ++i) {
            if (auto ms = firstFrame(program, module, {}, &realSteps))
                real.push_back(*ms);
            if (auto ms = firstFrame(bare, {}, {}, &refSteps))
                ref.push_back(*ms);
            if (auto ms = firstFrame(program, module, tree))
                again.push_back(*ms);
            if (!content.empty())
                if (auto ms = firstFrame(content, {}))
                    shown.push_back(*ms);
        }
        std::string realLinker, refLinker;
        firstFrame(program, module, tree, nullptr, &realLinker);
        firstFrame(bare, {}, {}, nullptr, &refLinker);
        fs::remove_all(tree.parent_path());
        print("startup_first_frame_ms", real, "ms");
        print("startup_first_frame_ms_bare", ref, "ms");
        print("startup_first_frame_ms_later_start", again, "ms");
        if (!real.empty() && !ref.empty())
            std::printf("startup_first_frame_ratio: %.2f (goal <= 1.15)\n",
                        median(real) / median(ref));
        if (!content.empty())
            printContent("startup_first_frame", shown, ref, real,
                         "the bare window showing the start picture and the two boxes");
        printBreakdowns("startup_first_frame_steps", realSteps, refSteps);
        printLinker("the program", realLinker);
        printLinker("the bare window", refLinker);
        return real.size() == static_cast<size_t>(runs) ? 0 : 1;
    }
    if (mode == "picker" && argc >= 6) {
        const fs::path bare = fs::absolute(argv[5]);
        const fs::path content = argc >= 7 ? fs::absolute(argv[6]) : fs::path();
        char tmpl[] = "/tmp/sumwick-bench-family-XXXXXX";
        const fs::path tree = fs::path(mkdtemp(tmpl)) / "inc";
        fs::create_directories(tree / "data");
        {
            std::FILE *f = std::fopen((tree / "data" / "children.ini").c_str(), "wb");
            if (!f)
                return 1;
            std::fputs("[1]\r\nname=\xE5\xB0\x8F\xE6\x98\x8E\r\npicture=4\r\n\r\n"
                       "[2]\r\nname=Mia\r\npicture=1\r\n\r\n[3]\r\nname=\xE4\xB9\x90"
                       "\xE4\xB9\x90\r\npicture=8\r\n",
                       f);
            std::fclose(f);
        }
        firstFrame(program, module, tree);
        firstFrame(bare, {});
        if (!content.empty())
            firstFrame(content, {});
        std::vector<double> picker, ref, shown;
        Breakdown pickerSteps, refSteps;
        for (int i = 0; i < runs; ++i) {
            if (auto ms = firstFrame(program, module, tree, &pickerSteps))
                picker.push_back(*ms);
            if (auto ms = firstFrame(bare, {}, {}, &refSteps))
                ref.push_back(*ms);
            if (!content.empty())
                if (auto ms = firstFrame(content, {}))
                    shown.push_back(*ms);
        }
        fs::remove_all(tree.parent_path());
        print("picker_first_frame_ms", picker, "ms");
        print("picker_first_frame_ms_bare", ref, "ms");
        if (!picker.empty() && !ref.empty())
            std::printf("picker_first_frame_ratio: %.2f (goal <= 1.3)\n",
                        median(picker) / median(ref));
        if (!content.empty())
            printContent("picker_first_frame", shown, ref, picker,
                         "the bare window painting the same picker");
        printBreakdowns("picker_first_frame_steps", pickerSteps, refSteps);
        return picker.size() == static_cast<size_t>(runs) ? 0 : 1;
    }
    if (mode == "tree") {
        treeWritten(program, module);
        std::vector<double> v;
        for (int i = 0; i < runs; ++i)
            if (auto ms = treeWritten(program, module))
                v.push_back(*ms);
        print("tree_write_ms", v, "ms");
        return v.size() == static_cast<size_t>(runs) ? 0 : 1;
    }
    std::fprintf(stderr, "unknown mode %s\n", mode.c_str());
    return 2;
}
