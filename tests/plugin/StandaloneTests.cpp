// Smoke test of the standalone program under a virtual X server: it starts,
// shows its window, quits cleanly when asked, and with a JACK server (dummy
// back end) it passes audio from its input ports to its output ports.
#include "XWindows.h"

#include <gtest/gtest.h>
#include <jack/jack.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls every 50 ms until the condition holds or the time is up. The last check after the loop
// catches a condition that became true during the final sleep. The condition can run many times,
// so it must bear repeating.
bool waitFor (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end)
    {
        if (condition())
            return true;
        std::this_thread::sleep_for (50ms);
    }
    return condition();
}

/** A child process, ended by its PID when the test is done with it. */
class Child
{
public:
    Child (std::vector<std::string> args, std::vector<std::string> extraEnvironment)
    {
        pid = fork();
        if (pid == 0)
        {
            // putenv keeps the pointer instead of copying the text, so the strings must live until
            // execv; they do, because the vector belongs to the constructor's parameters.
            for (auto& assignment : extraEnvironment)
                putenv (assignment.data());
            std::vector<char*> argv;
            for (auto& a : args)
                argv.push_back (a.data());
            // execv finds the end of the arguments by this null pointer.
            argv.push_back (nullptr);
            execv (argv[0], argv.data());
            // Reached only if execv fails. _exit skips the exit handlers and buffers inherited
            // from the test process, and 127 is the shell's code for a command that could not be
            // run.
            _exit (127);
        }
    }

    ~Child() { kill(); }

    Child (const Child&) = delete;
    Child& operator= (const Child&) = delete;

    // Collects the exit status without blocking if the child has ended. That also sets pid to -1,
    // so later calls answer false without asking the system again.
    bool isRunning()
    {
        reap (false);
        return pid > 0;
    }

    /** Waits for the exit; returns the raw wait status, or -1 on timeout. */
    int waitForExit (std::chrono::milliseconds timeout)
    {
        waitFor ([this]
                 { return ! isRunning(); },
                 timeout);
        // A pid that is still set means the wait ran out of time. Otherwise the status is the raw
        // one from waitpid, to be read with WIFEXITED and its relatives.
        return pid > 0 ? -1 : status;
    }

    /** Sends the signal, then waits as waitForExit does. */
    int stop (int signal, std::chrono::milliseconds timeout)
    {
        // The check matters once the child has been collected: kill with a pid of -1 would signal
        // every process this user may signal.
        if (pid > 0)
            ::kill (pid, signal);
        return waitForExit (timeout);
    }

    void kill()
    {
        if (pid > 0)
        {
            ::kill (pid, SIGKILL);
            // Waits for the end, which comes soon after SIGKILL, so no zombie process is left
            // behind.
            reap (true);
        }
    }

    int status = -1;

private:
    void reap (bool block)
    {
        // With WNOHANG, waitpid returns 0 while the child is still running; the comparison then
        // fails and the pid is kept.
        if (pid > 0 && waitpid (pid, &status, block ? 0 : WNOHANG) == pid)
            pid = -1;
    }

    pid_t pid = -1;
};

/** A JACK client that feeds a sine into the program's inputs and measures its outputs. */
class Probe
{
public:
    Probe()
    {
        // Null when no server is running, since the client may not start one itself. The test uses
        // this to wait for jackd by creating new probes until one connects.
        client = jack_client_open ("vesperin_probe", JackNoStartServer, nullptr);
        if (client == nullptr)
            return;
        for (int i = 0; i < 2; ++i)
        {
            outs[i] = jack_port_register (client, ("out_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
            ins[i] = jack_port_register (client, ("in_" + std::to_string (i + 1)).c_str(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
        }
        // The callback has to be registered before the client is activated. It receives this
        // object's address, so the probe must stay where it is while active.
        jack_set_process_callback (client, process, this);
        jack_activate (client);
    }

    ~Probe()
    {
        if (client != nullptr)
        {
            // Stops the callback before the client is closed and the members it uses are
            // destroyed.
            jack_deactivate (client);
            jack_client_close (client);
        }
    }

    bool isConnectedToServer() const { return client != nullptr; }

    bool connectTo (const std::string& program)
    {
        bool ok = true;
        for (int i = 0; i < 2; ++i)
        {
            const auto n = std::to_string (i + 1);
            // The probe's outputs go to the program's inputs and the program's outputs come back
            // to the probe. After one failure the remaining connections are skipped.
            ok = ok && jack_connect (client, jack_port_name (outs[i]), (program + ":in_" + n).c_str()) == 0;
            ok = ok && jack_connect (client, (program + ":out_" + n).c_str(), jack_port_name (ins[i])) == 0;
        }
        return ok;
    }

    /** RMS over both inputs during the given time. */
    double measure (std::chrono::milliseconds duration)
    {
        sumOfSquares = 0.0;
        samples = 0;
        std::this_thread::sleep_for (duration);
        const auto n = samples.load();
        // -1 means that no callback ran in this time, which keeps a dead server apart from true
        // silence, where the result is 0.
        return n > 0 ? std::sqrt (sumOfSquares.load() / static_cast<double> (n)) : -1.0;
    }

    std::atomic<bool> feeding { false };

private:
    static int process (jack_nframes_t numFrames, void* arg)
    {
        auto& self = *static_cast<Probe*> (arg);
        // Read once per block, so both channels switch between sine and silence at the same point.
        const bool feed = self.feeding.load();
        double squares = 0.0;
        for (int i = 0; i < 2; ++i)
        {
            auto* out = static_cast<float*> (jack_port_get_buffer (self.outs[i], numFrames));
            auto* in = static_cast<const float*> (jack_port_get_buffer (self.ins[i], numFrames));
            for (jack_nframes_t f = 0; f < numFrames; ++f)
            {
                // A step of 0.13 radians per sample is about 993 Hz at 48000 Hz. An amplitude of
                // 0.5 gives an RMS of about 0.35, well above the 0.1 the test asks for.
                out[f] = feed ? 0.5f * static_cast<float> (std::sin (self.phase + 0.13 * f)) : 0.0f;
                squares += static_cast<double> (in[f]) * in[f];
            }
        }
        // Advanced once after both channels, so they carry the same sine and it continues without
        // a jump in the next block.
        self.phase += 0.13 * numFrames;
        // Only this thread writes these; the reader resets them between measurements.
        self.sumOfSquares = self.sumOfSquares.load() + squares;
        // Two channels per frame: a block of 512 frames adds 1024 samples, matching the squares
        // summed over both inputs.
        self.samples = self.samples.load() + 2 * numFrames;
        return 0;
    }

    jack_client_t* client = nullptr;
    jack_port_t* outs[2] {};
    jack_port_t* ins[2] {};
    double phase = 0.0;
    std::atomic<double> sumOfSquares { 0.0 };
    std::atomic<long> samples { 0 };
};

class StandaloneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE (std::getenv ("DISPLAY"), nullptr) << "run under xvfb-run";
        ASSERT_TRUE (x.isOpen());
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // has chosen.
        char pattern[] = "/tmp/vesperin-standalone-XXXXXX";
        ASSERT_NE (mkdtemp (pattern), nullptr);
        home = pattern;
        fs::create_directories (home / ".config");
        // A JACK server of our own, so parallel tests and a user's server stay apart.
        jackServer = "vesperin_test_" + std::to_string (getpid());
        // Set in the test process, so the probe uses it directly and the child processes inherit
        // it.
        setenv ("JACK_DEFAULT_SERVER", jackServer.c_str(), 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);
    }

    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all (home, ignored);
    }

    std::unique_ptr<Child> startProgram()
    {
        // The temporary home keeps the program away from the user's own settings and lets a test
        // prepare or read its settings file.
        return std::make_unique<Child> (std::vector<std::string> { VESPERIN_STANDALONE },
                                        std::vector<std::string> { "HOME=" + home.string() });
    }

    fs::path settingsFile() const { return home / ".config" / "Vesperin.settings"; }

    std::string readSettings() const
    {
        std::ifstream in (settingsFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    XSession x;
    fs::path home;
    std::string jackServer;
};
} // namespace

TEST_F (StandaloneTest, StartsShowsItsWindowAndQuitsCleanly)
{
    auto program = startProgram();
    EXPECT_TRUE (waitFor ([]
                          { return isWindowShowing ("Vesperin"); },
                          30s))
        << "no window titled Vesperin";
    EXPECT_TRUE (program->isRunning());

    // Closing the window quits the program, which stores its state first.
    ASSERT_TRUE (requestWindowClose ("Vesperin"));
    const int status = program->waitForExit (20s);
    ASSERT_NE (status, -1) << "the program did not quit";
    EXPECT_TRUE (WIFEXITED (status)) << "ended by signal " << (WIFSIGNALED (status) ? WTERMSIG (status) : 0);
    EXPECT_EQ (WEXITSTATUS (status), 0);
    // Read after the exit, when the program has finished writing its file.
    EXPECT_NE (readSettings().find ("filterState"), std::string::npos) << "the processor state is stored at quit";
}

TEST_F (StandaloneTest, PassesAudioThroughJack)
{
    Child jackd ({ "/usr/bin/jackd", "--no-realtime", "-n", jackServer, "-d", "dummy", "-r", "48000", "-p", "512" }, {});
    std::unique_ptr<Probe> probe;
    // Each attempt replaces the probe, and the one that reaches the server is kept for the rest of
    // the test.
    ASSERT_TRUE (waitFor ([&]
                          {
        probe = std::make_unique<Probe>();
        return probe->isConnectedToServer(); },
                          15s))
        << "jackd did not start";

    // Input is muted by default in JUCE's standalone; the settings file turns that off
    // and picks JACK as the audio device.
    {
        // Written before the program starts, as it loads its settings then; the enclosing block
        // closes the stream and so flushes the file first.
        std::ofstream settings (settingsFile());
        settings << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<PROPERTIES>\n"
                    "  <VALUE name=\"shouldMuteInput\" val=\"0\"/>\n"
                    "  <VALUE name=\"audioSetup\">\n"
                    "    <DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" audioInputDeviceName=\"system\"/>\n"
                    "  </VALUE>\n"
                    "</PROPERTIES>\n";
    }

    auto program = startProgram();
    ASSERT_TRUE (waitFor ([]
                          { return isWindowShowing ("Vesperin"); },
                          30s));
    ASSERT_TRUE (waitFor ([&]
                          { return probe->connectTo ("Vesperin"); },
                          20s))
        << "the program's JACK ports did not appear";

    // Measured before the sine is switched on, so the later signal cannot be noise that was there
    // from the start.
    const double silent = probe->measure (1000ms);
    EXPECT_GE (silent, 0.0) << "the JACK server is not running the probe";
    EXPECT_LT (silent, 1.0e-4);

    probe->feeding = true;
    // Gives the sine time to pass through the program's latency before the measurement begins.
    std::this_thread::sleep_for (500ms);
    const double playing = probe->measure (1000ms);
    EXPECT_GT (playing, 0.1) << "no signal on the program's outputs";

    // JUCE's standalone also quits on SIGINT (Ctrl+C in a terminal).
    const int status = program->stop (SIGINT, 20s);
    ASSERT_NE (status, -1) << "the program did not quit";
    EXPECT_TRUE (WIFEXITED (status) && WEXITSTATUS (status) == 0);

    // The client leaves before its server is stopped.
    probe.reset();
    EXPECT_NE (jackd.stop (SIGTERM, 10s), -1);
}
