// SPDX-License-Identifier: MIT
// The Linux order (simulated, ppdev, direct I/O, dummy) against a scripted system:
// what each failure says on standard error, and where each access goes.
#include "port/linux_select.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <string>
#include <vector>

#include "port/port.h"
#include "port/port_testing.h"

namespace {

// This is a global because FakeIn and FakeOut must be plain function pointers for DirectRead and
// DirectWrite, which leaves them no object to log into.
std::vector<std::string> Events;  // every system call, in order

// 0x3C is different from the ppdev values 0x7F, 0x21 and 0x0C, so a read shows which path served
// it.
std::uint8_t FakeIn(std::uint16_t port) {
    Events.push_back("inb " + std::to_string(port));
    return 0x3C;
}
void FakeOut(std::uint16_t port, std::uint8_t value) {
    Events.push_back("outb " + std::to_string(port) + " " + std::to_string(value));
}

// Gives ppdev requests the names used in the event log and as keys of ioctlError. An unknown
// request logs as "ioctl?".
std::string RequestName(unsigned long request) {
    static const std::map<unsigned long, std::string> names = {
        {PPCLAIM, "PPCLAIM"},     {PPRELEASE, "PPRELEASE"},   {PPSETMODE, "PPSETMODE"},
        {PPDATADIR, "PPDATADIR"}, {PPRDATA, "PPRDATA"},       {PPWDATA, "PPWDATA"},
        {PPRSTATUS, "PPRSTATUS"}, {PPRCONTROL, "PPRCONTROL"}, {PPWCONTROL, "PPWCONTROL"}};
    const auto found = names.find(request);
    return found == names.end() ? "ioctl?" : found->second;
}

// A scripted LinuxPortOs. Each override appends a readable event to Events and returns the negated
// errno the script sets, so a test can check both the order of system calls and what was printed.
class FakeLinux final : public LinuxPortOs {
  public:
    // The script.
    int listError = 0;
    std::vector<std::string> entries;          // under /proc/sys/dev/parport
    std::map<std::string, std::string> files;  // path -> text; missing -> ENOENT
    std::map<std::string, int> openError;      // path -> errno
    std::map<std::string, int> ioctlError;     // request name -> errno
    // Applies to every PPCLAIM, whatever the fd.
    int claimError = 0;                        // PPCLAIM: ETIMEDOUT while held by another
    bool portInstructions = true;
    std::map<unsigned long, int> iopermError;  // base -> errno
    // The default 0x7F is the value the register tests expect from status reads.
    unsigned char status = 0x7F;               // what PPRSTATUS reads

    // What is held now.
    std::map<int, std::string> openFds;  // fd -> path
    // Descriptors start at 10 and are never reused, so the first open is fd 10 (as Claim expects)
    // and the next is 11.
    int nextFd = 10;

    // A scripted error returns -errno before the path is recorded, so a failed open leaves nothing
    // that would need a close.
    int Open(const char* path, int flags) override {
        Events.push_back(std::string("open ") + path);
        EXPECT_EQ(flags, O_RDWR | O_CLOEXEC);
        if (openError.count(path)) return -openError[path];
        openFds[nextFd] = path;
        return nextFd++;
    }
    // The bound is logged, so Claim can pin it at 1000 ms.
    int ClaimWithin(int fd, int milliseconds) override {
        EXPECT_TRUE(openFds.count(fd)) << "PPCLAIM on fd " << fd << " not open";
        Events.push_back("PPCLAIM " + std::to_string(fd) + " within " +
                         std::to_string(milliseconds));
        return -claimError;
    }
    // The event is logged before the scripted error is returned, so a refused request still shows
    // up in the log.
    int Ioctl(int fd, unsigned long request, void* arg) override {
        EXPECT_TRUE(openFds.count(fd)) << "ioctl on fd " << fd << " not open";
        const std::string name = RequestName(request);
        std::string event = name + " " + std::to_string(fd);
        if (request == PPWDATA || request == PPWCONTROL || request == PPSETMODE ||
            request == PPDATADIR) {
            // PPSETMODE and PPDATADIR take an int, while PPWDATA and PPWCONTROL take an unsigned
            // char. For example, PortWrite(0x378, 0x14) logs "PPWDATA 10 20".
            const int value = request == PPSETMODE || request == PPDATADIR
                                  ? *static_cast<int*>(arg)
                                  : *static_cast<unsigned char*>(arg);
            event += " " + std::to_string(value);
        }
        Events.push_back(event);
        if (ioctlError.count(name)) return -ioctlError[name];
        // The read requests return fixed values (status from the script, data 0x21, control 0x0C),
        // so each register's route can be told apart.
        if (request == PPRSTATUS) *static_cast<unsigned char*>(arg) = status;
        if (request == PPRDATA) *static_cast<unsigned char*>(arg) = 0x21;
        if (request == PPRCONTROL) *static_cast<unsigned char*>(arg) = 0x0C;
        return 0;
    }
    void Close(int fd) override {
        Events.push_back("close " + std::to_string(fd));
        // Exactly one recorded fd must be erased, so a double close or a close of an fd that was
        // never opened fails the test.
        EXPECT_EQ(openFds.erase(fd), 1u);
    }
    int ListFolder(const char* path, std::vector<std::string>& names) override {
        EXPECT_STREQ(path, "/proc/sys/dev/parport");
        // On a scripted error, names is left untouched.
        if (listError != 0) return -listError;
        names = entries;
        return 0;
    }
    // Only reads of devices/active are logged, so the event list shows when the holder is looked
    // up, and base-addr reads add nothing to it.
    int ReadTextFile(const char* path, std::string& text) override {
        const std::string name = path;
        // Who holds the port: asked only after the failed claim's device is closed.
        if (name.ends_with("/devices/active")) Events.push_back("read " + name);
        const auto found = files.find(path);
        if (found == files.end()) return -ENOENT;
        text = found->second;
        return 0;
    }
    bool HasPortInstructions() override { return portInstructions; }
    int Ioperm(unsigned long from, unsigned long count, int on) override {
        Events.push_back("ioperm " + std::to_string(from) + " " + std::to_string(count) + " " +
                         std::to_string(on));
        // Only granting access can fail; revoking it (on == 0) always succeeds. The error is keyed
        // by the first port number.
        if (on && iopermError.count(from)) return -iopermError[from];
        return 0;
    }
    PortReadRoutine DirectRead() override { return FakeIn; }
    PortWriteRoutine DirectWrite() override { return FakeOut; }

    // A parport the kernel knows, at a decimal base as /proc shows it.
    void AddParport(int number, int base) {
        const std::string name = "parport" + std::to_string(number);
        entries.push_back(name);
        // /proc shows the base as decimal followed by a tab, so 888 is written as "888\t0\n".
        files["/proc/sys/dev/parport/" + name + "/base-addr"] = std::to_string(base) + "\t0\n";
    }
    // The port is held by another driver: the claim runs out of time.
    void HeldBy(int number, const std::string& holder) {
        // Every claim now times out, and the port's devices/active file names the holder.
        claimError = ETIMEDOUT;
        files["/proc/sys/dev/parport/parport" + std::to_string(number) + "/devices/active"] =
            holder + "\n";
    }
};

using Strings = std::vector<std::string>;

// The fixture routes the port layer's system calls to os and starts every test with an empty event
// log. TearDown runs ResetPortForTest again after the test.
class LinuxSelectTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetPortForTest();
        UseLinuxPortOsForTest(&os);
        // The log is cleared after the setup calls, so Take returns only what the test itself
        // caused.
        Events.clear();
    }
    void TearDown() override { ResetPortForTest(); }

    // Swaps the log out, returning the events since the last Take and leaving Events empty.
    Strings Take() {
        Strings taken;
        taken.swap(Events);
        return taken;
    }
    // OpenPortDriver for the port at base, with what it said on standard error.
    bool Open(std::string& said, std::uint16_t base = 0x378) {
        // Standard error is captured only around OpenPortDriver, so said holds just the lines it
        // printed.
        testing::internal::CaptureStderr();
        const bool opened = OpenPortDriver(base);
        said = testing::internal::GetCapturedStderr();
        return opened;
    }

    FakeLinux os;
};

// The advice the EPERM ioperm line ends with.
const char* const Perm = "; needs root or CAP_SYS_RAWIO, or the kernel is locked down";
// The claim of the first descriptor, fd 10, with the 1000 ms bound.
const std::string Claim = "PPCLAIM 10 within 1000";

TEST_F(LinuxSelectTest, PpdevClaimsTheDeviceAndRoutesEachRegister) {
    // An entry that is not named parportN must be skipped, not opened.
    os.entries.push_back("default");  // not a port
    os.AddParport(0, 888);            // 0x378
    std::string said;
    ASSERT_TRUE(Open(said));
    EXPECT_EQ(said, "");
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::Ppdev);
    EXPECT_STREQ(GetPortDriverName(), "ppdev");
    // Opening is: open the device, claim it, set compatibility mode, then set the data direction
    // to 0.
    EXPECT_EQ(Take(),
              (Strings{"open /dev/parport0", Claim,
                       "PPSETMODE 10 " + std::to_string(IEEE1284_MODE_COMPAT), "PPDATADIR 10 0"}));

    // Registers are routed by offset from the base: base to PPWDATA/PPRDATA, base+1 to PPRSTATUS,
    // base+2 to PPRCONTROL/PPWCONTROL. The write to status logs nothing.
    PortWrite(0x378, 0x14);
    EXPECT_EQ(PortRead(0x379), 0x7F);
    EXPECT_EQ(PortRead(0x378), 0x21);
    EXPECT_EQ(PortRead(0x37A), 0x0C);
    PortWrite(0x37A, 0x04);
    PortWrite(0x379, 0x55);  // status is read-only
    EXPECT_EQ(Take(), (Strings{"PPWDATA 10 20", "PPRSTATUS 10", "PPRDATA 10", "PPRCONTROL 10",
                               "PPWCONTROL 10 4"}));

    // No device at the other bases, nor past the three registers: an empty socket.
    EXPECT_EQ(PortRead(0x279), 0xFF);
    // 0x3BC is another base, 0x37B is one past control and 0x377 is just below the data register.
    // All read 0xFF without a system call.
    EXPECT_EQ(PortRead(0x3BC), 0xFF);
    EXPECT_EQ(PortRead(0x37B), 0xFF);
    EXPECT_EQ(PortRead(0x377), 0xFF);
    PortWrite(0x278, 1);
    EXPECT_EQ(Take(), Strings{});

    ClosePortDriver();
    // The port is released before its descriptor is closed, and the driver kind goes back to None.
    EXPECT_EQ(Take(), (Strings{"PPRELEASE 10", "close 10"}));
    EXPECT_TRUE(os.openFds.empty());
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
}

// Only the device whose base matches is opened. 53264 is 0xD010.
TEST_F(LinuxSelectTest, OnlyTheChosenPortIsOpened) {
    os.AddParport(0, 888);    // 0x378
    os.AddParport(1, 632);    // 0x278
    os.AddParport(2, 53264);  // 0xd010, a card elsewhere
    // Another port's trouble is none of this Start's business.
    os.openError["/dev/parport0"] = EACCES;
    std::string said;
    ASSERT_TRUE(Open(said, 0x278));
    EXPECT_EQ(said, "");
    const Strings events = Take();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "open /dev/parport1");
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.starts_with("open"); }),
              1);
    // Only accesses at 0x278..0x27A reach the device; the write to 0x378 and the read at 0x3BD
    // produce no events.
    PortWrite(0x278, 1);
    PortWrite(0x378, 2);
    EXPECT_EQ(PortRead(0x3BD), 0xFF);
    EXPECT_EQ(Take(), (Strings{"PPWDATA 10 1"}));
    EXPECT_EQ(os.openFds.size(), 1u);
}

// Opening again first releases and closes fd 10. The new device gets fd 11 because the fake never
// reuses numbers.
TEST_F(LinuxSelectTest, SecondOpenReleasesTheFirstBeforeClaimingAgain) {
    os.AddParport(0, 888);
    os.AddParport(1, 632);
    std::string said;
    ASSERT_TRUE(Open(said));
    Take();
    ASSERT_TRUE(Open(said, 0x278));  // the port group moved between runs
    const Strings events = Take();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ((Strings{events.begin(), events.begin() + 3}),
              (Strings{"PPRELEASE 10", "close 10", "open /dev/parport1"}));
    EXPECT_EQ(os.openFds.size(), 1u);
    PortWrite(0x278, 3);
    EXPECT_EQ(Take(), (Strings{"PPWDATA 11 3"}));
}

// --parport: that device, for whatever base the port group shows; the kernel's list of
// ports is not consulted.
TEST_F(LinuxSelectTest, NamedDeviceServesTheChosenBase) {
    // No parport entries are scripted, yet the open succeeds, so the named device is used without
    // any listing.
    SetPortDevice("/dev/parport2");
    std::string said;
    ASSERT_TRUE(Open(said, 0x3BC));
    EXPECT_EQ(said, "");
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::Ppdev);
    const Strings events = Take();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ((Strings{events.begin(), events.begin() + 2}),
              (Strings{"open /dev/parport2", Claim}));
    PortWrite(0x3BC, 7);
    // Offsets follow the chosen base: 0x3BD is status, and 0x379 belongs to no register here.
    EXPECT_EQ(PortRead(0x3BD), 0x7F);
    EXPECT_EQ(PortRead(0x379), 0xFF);
    EXPECT_EQ(Take(), (Strings{"PPWDATA 10 7", "PPRSTATUS 10"}));
    ClosePortDriver();
    EXPECT_EQ(Take(), (Strings{"PPRELEASE 10", "close 10"}));

    // An empty name brings back the lookup by base, so parport0 at 0x378 is opened.
    SetPortDevice("");  // back to the device at the chosen base
    os.AddParport(0, 888);
    ASSERT_TRUE(Open(said));
    EXPECT_EQ(Take().front(), "open /dev/parport0");
}

// With no /proc/sys/dev/parport folder, ppdev fails with the module hint, and ioperm is asked for
// the three ports from base 632 (0x278).
TEST_F(LinuxSelectTest, DirectIoAtTheChosenBaseWhenTheKernelHasNoPorts) {
    os.listError = ENOENT;
    std::string said;
    ASSERT_TRUE(Open(said, 0x278));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::DirectIo);
    EXPECT_STREQ(GetPortDriverName(), "direct port I/O (ioperm)");
    EXPECT_EQ(said,
              "ppdev: /proc/sys/dev/parport: No such file or directory; load the parallel-port "
              "modules (sudo modprobe parport_pc ppdev)\n");
    EXPECT_EQ(Take(), (Strings{"ioperm 632 3 1"}));
    EXPECT_EQ(PortRead(0x279), 0x3C);
    PortWrite(0x278, 0x14);
    // Direct accesses go straight to FakeIn and FakeOut with the port number itself: 633 is 0x279,
    // and 20 is 0x14.
    EXPECT_EQ(Take(), (Strings{"inb 633", "outb 632 20"}));
    ClosePortDriver();
    // Closing revokes the same three ports with on set to 0.
    EXPECT_EQ(Take(), (Strings{"ioperm 632 3 0"}));
}

// When ppdev and ioperm both fail, OpenPortDriver returns false and prints both lines in that
// order. Reads then return 0 and print the address to standard output.
TEST_F(LinuxSelectTest, DummyWhenEverythingFails) {
    os.AddParport(0, 888);
    os.openError["/dev/parport0"] = ENOENT;  // ppdev module not loaded
    os.iopermError[0x378] = EPERM;
    std::string said;
    EXPECT_FALSE(Open(said));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_EQ(said, std::string("ppdev: /dev/parport0: No such file or directory; load the "
                                "ppdev module (sudo modprobe ppdev)\n") +
                        "direct I/O: ioperm 0x378-0x37a: Operation not permitted" + Perm + "\n");
    EXPECT_EQ(Take(), (Strings{"open /dev/parport0", "ioperm 888 3 1"}));
    testing::internal::CaptureStdout();
    EXPECT_EQ(PortRead(0x378), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "dummy input addr 378\n");
    ClosePortDriver();
    // Nothing was held, so closing makes no system calls.
    EXPECT_EQ(Take(), Strings{});  // nothing held
}

// An attached simulated port is chosen without asking the system at all.
TEST_F(LinuxSelectTest, AttachedSimulatedBoardComesFirst) {
    AttachSimulatedPort(FakeIn, FakeOut);
    std::string said;
    ASSERT_TRUE(Open(said));
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::Simulated);
    EXPECT_EQ(said, "");
    EXPECT_EQ(Take(), Strings{});  // the system was not asked
}

// Each way ppdev can fail, with the line it prints. Where the kernel offers no ppdev
// port, direct I/O is tried next and fails the same way in every row; where the kernel
// has the port and refuses it, the ppdev line is the only one.
struct PpdevFailure {
    // The row's name also becomes the name of its test instance.
    const char* name;
    void (*script)(FakeLinux&);
    const char* line;
    // Whether the direct I/O EPERM line is expected after the ppdev line.
    bool directIoTried;
};

const PpdevFailure PpdevFailures[] = {
    {"NoParportFolder", [](FakeLinux& os) { os.listError = ENOENT; },
     "ppdev: /proc/sys/dev/parport: No such file or directory; load the parallel-port modules "
     "(sudo modprobe parport_pc ppdev)",
     true},
    {"NoPortsListed", [](FakeLinux&) {},
     "ppdev: /proc/sys/dev/parport: no parallel port at 0x378; load the parallel-port modules "
     "(sudo modprobe parport_pc ppdev)",
     true},
    {"OnlyCardsElsewhere",
     [](FakeLinux& os) {
         // The message shows the bases in hex: 53264 is 0xd010 and 49152 is 0xc000. With two cards
         // found, it adds "or another of these".
         os.AddParport(0, 53264);
         os.AddParport(1, 49152);
     },
     "ppdev: /proc/sys/dev/parport: no parallel port at 0x378 (found /dev/parport0 at 0xd010, "
     "/dev/parport1 at 0xc000); start lamero with --parport /dev/parport0 or another of these",
     false},
    {"OneCardElsewhere", [](FakeLinux& os) { os.AddParport(0, 53264); },
     "ppdev: /proc/sys/dev/parport: no parallel port at 0x378 (found /dev/parport0 at "
     "0xd010); start lamero with --parport /dev/parport0",
     false},
    {"ChosenPortMissingAnotherPresent",
     [](FakeLinux& os) {
         // When a port at another standard base exists, the advice is to pick that base in the
         // port group instead of naming a device.
         os.AddParport(0, 53264);
         os.AddParport(1, 632);
     },
     "ppdev: /proc/sys/dev/parport: no parallel port at 0x378 (found /dev/parport0 at 0xd010, "
     "/dev/parport1 at 0x278); choose 0x278 in the port group",
     false},
    {"BaseUnreadable",
     [](FakeLinux& os) {
         // A listed port whose base cannot be read gives the ENOENT of its base-addr path, and
         // direct I/O is still tried.
         os.entries.push_back("parport0");  // no base-addr file
     },
     "ppdev: /proc/sys/dev/parport/parport0/base-addr: No such file or directory", true},
    {"NotInGroupLp",
     [](FakeLinux& os) {
         os.AddParport(0, 888);
         // EACCES on the device node gives the lp group advice, and direct I/O is not tried.
         os.openError["/dev/parport0"] = EACCES;
     },
     "ppdev: /dev/parport0: Permission denied; add your user to the group lp (sudo usermod -aG "
     "lp $USER) and log in again",
     false},
    {"NoPpdevModule",
     [](FakeLinux& os) {
         os.AddParport(3, 888);
         // The port is listed but its device node is missing, so the advice is the ppdev module,
         // and direct I/O is still tried.
         os.openError["/dev/parport3"] = ENOENT;
     },
     "ppdev: /dev/parport3: No such file or directory; load the ppdev module (sudo modprobe "
     "ppdev)",
     true},
    {"BusyPrinting",
     [](FakeLinux& os) {
         os.AddParport(0, 888);
         // A holder named lpN is reported as the printer driver.
         os.HeldBy(0, "lp0");
     },
     "ppdev: /dev/parport0: PPCLAIM: the port is still busy after 1 s; the printer driver "
     "(lp0) holds it: wait for the print to end, or unload it (sudo modprobe -r lp)",
     false},
    {"BusyWithAnotherProgram",
     [](FakeLinux& os) {
         os.AddParport(2, 888);
         // A holder named ppdevN is reported as another program.
         os.HeldBy(2, "ppdev2");
     },
     "ppdev: /dev/parport2: PPCLAIM: the port is still busy after 1 s; another program "
     "(ppdev2) holds it, a second lamero or a JTAG tool: close it and press Start again",
     false},
    {"BusyWithAnotherDriver",
     [](FakeLinux& os) {
         os.AddParport(0, 888);
         // Any other holder is named as it stands.
         os.HeldBy(0, "tpm_tis");
     },
     "ppdev: /dev/parport0: PPCLAIM: the port is still busy after 1 s; tpm_tis holds it: stop "
     "it and press Start again",
     false},
    {"BusyHolderGoneSince",
     [](FakeLinux& os) {
         os.AddParport(0, 888);
         // A holder shown as "none" gets the generic advice.
         os.HeldBy(0, "none");
     },
     "ppdev: /dev/parport0: PPCLAIM: the port is still busy after 1 s; close what uses it (a "
     "second lamero, a JTAG tool, the printer driver lp) and press Start again",
     false},
    {"TakenExclusively",
     [](FakeLinux& os) {
         os.AddParport(0, 888);
         // With no devices/active file, the claim's own errno is printed with the generic advice.
         os.claimError = ENXIO;  // no devices/active file: holder unknown
     },
     "ppdev: /dev/parport0: PPCLAIM: No such device or address; close what uses it (a second "
     "lamero, a JTAG tool, the printer driver lp) and press Start again",
     false},
    {"ClaimInterrupted",
     [](FakeLinux& os) {
         os.AddParport(0, 888);
         // EINTR gives only the system's error text, with no advice.
         os.claimError = EINTR;
     },
     "ppdev: /dev/parport0: PPCLAIM: Interrupted system call", false},
    {"ModeRefused",
     [](FakeLinux& os) {
         os.AddParport(0, 888);
         // PPSETMODE and PPDATADIR fail after a successful claim, so the port must be released
         // before it is closed.
         os.ioctlError["PPSETMODE"] = EINVAL;
     },
     "ppdev: /dev/parport0: PPSETMODE: Invalid argument", false},
    {"DirectionRefused",
     [](FakeLinux& os) {
         os.AddParport(0, 888);
         os.ioctlError["PPDATADIR"] = EIO;
     },
     "ppdev: /dev/parport0: PPDATADIR: Input/output error", false},
};

class PpdevFailureTest : public LinuxSelectTest,
                         public ::testing::WithParamInterface<PpdevFailure> {};

// ioperm at 0x378 is always refused, so any direct attempt adds the EPERM line, and the output
// must be the row's line plus that line when directIoTried is set.
TEST_P(PpdevFailureTest, SaysWhyInOneLineAndHoldsNothing) {
    GetParam().script(os);
    os.iopermError[0x378] = EPERM;
    std::string said;
    EXPECT_FALSE(Open(said));
    const std::string direct = GetParam().directIoTried
                                   ? std::string(
                                         "direct I/O: ioperm 0x378-0x37a: Operation not "
                                         "permitted") +
                                         Perm + "\n"
                                   : "";
    EXPECT_EQ(said, std::string(GetParam().line) + "\n" + direct);
    EXPECT_EQ(GetPortDriverKind(), PortDriverKind::None);
    EXPECT_TRUE(os.openFds.empty());  // a device opened on the way was closed again
    const Strings events = Take();
    // A device claimed before a later step failed was released before its close.
    const auto claimed = std::find(events.begin(), events.end(), Claim);
    // Rows with a scripted claim error never held the port, so only the others must show PPRELEASE
    // after the claim.
    if (claimed != events.end() && os.claimError == 0) {
        EXPECT_NE(std::find(claimed, events.end(), "PPRELEASE 10"), events.end());
    }
    // The holder is asked after the close, when this program's wait no longer counts.
    const auto asked = std::find_if(events.begin(), events.end(),
                                    [](const std::string& e) { return e.starts_with("read"); });
    // Any holder lookup must come after fd 10 is closed.
    if (asked != events.end()) {
        EXPECT_NE(std::find(events.begin(), asked, "close 10"), asked);
    }
}

// Each instance is named after its row, so the names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(EachCause, PpdevFailureTest, ::testing::ValuesIn(PpdevFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// A device named with --parport that fails: its line alone, never direct I/O at a base
// that may belong to another card.
TEST_F(LinuxSelectTest, NamedDeviceFailuresNeverFallBack) {
    const struct {
        void (*script)(FakeLinux&);
        const char* line;
    } cases[] = {
        {[](FakeLinux& os) { os.openError["/dev/parport5"] = ENOENT; },
         "ppdev: /dev/parport5: No such file or directory; load the ppdev module (sudo modprobe "
         "ppdev)\n"},
        {[](FakeLinux& os) { os.HeldBy(5, "lp5"); },
         "ppdev: /dev/parport5: PPCLAIM: the port is still busy after 1 s; the printer driver "
         "(lp5) holds it: wait for the print to end, or unload it (sudo modprobe -r lp)\n"},
    };
    // The device name is set once and kept for both cases.
    SetPortDevice("/dev/parport5");
    for (const auto& c : cases) {
        // os is replaced in place, so the pointer given in SetUp stays valid while the script and
        // nextFd start fresh.
        os = FakeLinux{};
        c.script(os);
        std::string said;
        EXPECT_FALSE(Open(said));
        EXPECT_EQ(said, c.line);
        const Strings events = Take();
        // A named device that fails must never lead to an ioperm call.
        EXPECT_EQ(std::count_if(events.begin(), events.end(),
                                [](const std::string& e) { return e.starts_with("ioperm"); }),
                  0);
    }
}

// EPERM and ENOSYS each get their own advice, and any other errno gets only the system's error
// text.
TEST_F(LinuxSelectTest, IopermRefusalsSayWhy) {
    const struct {
        int error;
        const char* line;
    } cases[] = {
        {EPERM,
         "direct I/O: ioperm 0x378-0x37a: Operation not permitted; needs root or "
         "CAP_SYS_RAWIO, or the kernel is locked down\n"},
        {ENOSYS,
         "direct I/O: ioperm 0x378-0x37a: Function not implemented; this kernel grants "
         "no port access (a container or emulator?)\n"},
        {EINVAL, "direct I/O: ioperm 0x378-0x37a: Invalid argument\n"},
    };
    // ppdev fails first in every case, so direct I/O is always reached.
    os.listError = ENOENT;
    for (const auto& c : cases) {
        os.iopermError[0x378] = c.error;
        std::string said;
        EXPECT_FALSE(Open(said));
        // Only the output from the direct I/O line onward is compared, which skips the ppdev line
        // before it.
        const std::size_t direct = said.find("direct I/O");
        ASSERT_NE(direct, std::string::npos) << said;
        EXPECT_EQ(said.substr(direct), c.line);
    }
}

// Without port instructions, direct I/O is reported unavailable on its own line after the ppdev
// line, and ioperm is never called.
TEST_F(LinuxSelectTest, NoPortInstructionsOnThisProcessor) {
    os.listError = ENOENT;
    os.portInstructions = false;
    std::string said;
    EXPECT_FALSE(Open(said));
    EXPECT_NE(said.find("\ndirect I/O: not available, this processor has no I/O port "
                        "instructions\n"),
              std::string::npos);
    EXPECT_EQ(Take(), Strings{});  // ioperm never tried
}

}  // namespace
