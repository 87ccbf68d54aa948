// The package installed and removed as a person does it, under a real X
// server: the packaged installer (scripts/package) is run from a folder of
// its own, into a folder that already holds files of the user's (the user
// agrees in the installer's question); closed while it unpacks, as a window
// manager closes it, it asks, and stopping leaves the folder as it was; run
// again, its buttons are clicked and its exit status read, the installed
// client comes up from the installed bin folder with nothing of the build
// tree in its libraries, it signs in and enters a room; a damaged package
// run meanwhile ends nothing and says only what is wrong, and so does an
// installer without its package, each leading back to the folder page; the
// uninstaller removes the installation again, stopping the running client
// politely (it leaves the room first) and leaving the user's files as they
// were, those put into the installation's folders after installing too;
// and an installation that cannot write (no permission, a full disk) says
// so in words and leads back to the folder page.
// HOME and the XDG folders are redirected into the test's folder.

#include "LumoGuiFixture.h"

#include <QImage>
#include <QRect>
#include <QScopeGuard>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

namespace hosttest {
namespace {

namespace fs = std::filesystem;

const fs::path kPackage = KORA_PACKAGE_DIR;
const fs::path kBuild = KORA_BUILD_DIR;

std::string readText(const fs::path& file)
{
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The pids of the processes that run `program`.
std::set<pid_t> processesOf(const fs::path& program)
{
    std::set<pid_t> pids;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        std::error_code error;
        const fs::path exe = fs::read_symlink(entry.path() / "exe", error);
        if (!error && exe == program) {
            pids.insert(static_cast<pid_t>(std::stoi(name)));
        }
    }
    // A child the client has just forked runs its program until it starts
    // another (the media library's plug-in scanner, say): it is the client's
    // helper, not a second client.
    std::set<pid_t> programs;
    for (const pid_t pid : pids) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the command may hold blanks and brackets.
        const std::size_t close = line.rfind(')');
        std::istringstream rest(close == std::string::npos ? std::string() : line.substr(close + 1));
        char state = 0;
        pid_t parent = 0;
        rest >> state >> parent;
        if (pids.count(parent) == 0) {
            programs.insert(pid);
        }
    }
    return programs;
}

// Saves what the X server shows (the whole screen) as a PNG.
bool screenshot(const std::string& display, const fs::path& file)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        return false;
    }
    const Window root = DefaultRootWindow(x);
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, root, &attributes);
    XImage* image =
        XGetImage(x, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    bool saved = false;
    if (image) {
        QImage picture(attributes.width, attributes.height, QImage::Format_RGB32);
        for (int y = 0; y < attributes.height; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int px = 0; px < attributes.width; ++px) {
                line[px] = 0xff000000u | (XGetPixel(image, px, y) & 0xffffffu);
            }
        }
        saved = picture.save(QString::fromStdString(file.string()), "PNG");
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return saved;
}

// Closes the shown top-level window titled `title` as a window manager
// does (WM_DELETE_WINDOW); false when there is none.
bool closeWindowTitled(const std::string& display, const std::string& title)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        return false;
    }
    Window root = DefaultRootWindow(x);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    bool sent = false;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
        const Atom protocols = XInternAtom(x, "WM_PROTOCOLS", False);
        const Atom deleteWindow = XInternAtom(x, "WM_DELETE_WINDOW", False);
        for (unsigned int i = 0; i < count && !sent; ++i) {
            XWindowAttributes attributes{};
            char* name = nullptr;
            if (!XGetWindowAttributes(x, children[i], &attributes) ||
                attributes.map_state != IsViewable || !XFetchName(x, children[i], &name)) {
                continue;
            }
            if (name && title == name) {
                XEvent note{};
                note.xclient.type = ClientMessage;
                note.xclient.window = children[i];
                note.xclient.message_type = protocols;
                note.xclient.format = 32;
                note.xclient.data.l[0] = static_cast<long>(deleteWindow);
                note.xclient.data.l[1] = CurrentTime;
                sent = XSendEvent(x, children[i], False, NoEventMask, &note) != 0;
            }
            XFree(name);
        }
        XFree(children);
    }
    XSync(x, False);
    XCloseDisplay(x);
    return sent;
}

// Where the shown top-level window titled `title` lies on the screen; an
// empty rectangle when there is none.
QRect windowGeometry(const std::string& display, const std::string& title)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        return {};
    }
    Window root = DefaultRootWindow(x);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    QRect found;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found.isEmpty(); ++i) {
            XWindowAttributes attributes{};
            char* name = nullptr;
            if (!XGetWindowAttributes(x, children[i], &attributes) ||
                attributes.map_state != IsViewable || !XFetchName(x, children[i], &name)) {
                continue;
            }
            if (name && title == name) {
                found = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
            }
            XFree(name);
        }
        XFree(children);
    }
    XCloseDisplay(x);
    return found;
}

// The share of the opaque pixels of `picture` that the X server shows at
// `where` (within a few steps of each colour), its rim left out.
double shownShare(const std::string& display, const QImage& picture, const QPoint& where)
{
    Display* x = XOpenDisplay(display.c_str());
    if (!x || picture.isNull()) {
        return 0;
    }
    XImage* image = XGetImage(x, DefaultRootWindow(x), where.x(), where.y(),
                              static_cast<unsigned>(picture.width()),
                              static_cast<unsigned>(picture.height()), AllPlanes, ZPixmap);
    int opaque = 0;
    int alike = 0;
    constexpr int kRim = 4; // the window's border and round corners lie over it
    for (int py = kRim; image && py < picture.height() - kRim; ++py) {
        for (int px = kRim; px < picture.width() - kRim; ++px) {
            const QRgb wanted = picture.pixel(px, py);
            if (qAlpha(wanted) != 255) {
                continue;
            }
            ++opaque;
            const unsigned long got = XGetPixel(image, px, py);
            const int r = static_cast<int>((got >> 16) & 0xff);
            const int g = static_cast<int>((got >> 8) & 0xff);
            const int b = static_cast<int>(got & 0xff);
            if (std::abs(r - qRed(wanted)) <= 8 && std::abs(g - qGreen(wanted)) <= 8 &&
                std::abs(b - qBlue(wanted)) <= 8) {
                ++alike;
            }
        }
    }
    if (image) {
        XDestroyImage(image);
    }
    XCloseDisplay(x);
    return opaque == 0 ? 0 : static_cast<double>(alike) / opaque;
}

// Every file and folder below `folder`, with each file's bytes.
std::map<std::string, std::string> listing(const fs::path& folder)
{
    std::map<std::string, std::string> items;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        const std::string path = fs::relative(item.path(), folder).string();
        items[path] = item.is_regular_file() ? readText(item.path()) : "<dir>";
    }
    return items;
}

class InstallPackageGuiTest : public LumoGuiFixture
{
protected:
    fs::path home() const { return dir.path() / "home"; }
    fs::path installDir() const { return dir.path() / "programs" / "Lumo"; }
    fs::path menu() const { return dir.path() / "share/applications/Lumo"; }
    fs::path desktopEntry() const { return home() / "Desktop" / "Lumo直播.desktop"; }

    // What a desktop session of the user would hand every program.
    std::vector<std::string> session() const
    {
        return {"DISPLAY=" + xvfb.display(),
                "QT_QPA_PLATFORM=xcb",
                "HOME=" + home().string(),
                "XDG_CONFIG_HOME=" + (dir.path() / "config").string(),
                "XDG_DATA_HOME=" + (dir.path() / "share").string(),
                "XDG_CACHE_HOME=" + (dir.path() / "cache").string(),
                "XDG_RUNTIME_DIR=" + (dir.path() / "runtime").string(),
                "KORA_TEST_CONTROL_STDIN=1"};
    }

    // A program of the package or of the installation, with the session's
    // environment and a test control on its standard input.
    std::unique_ptr<ChildProcess> run(const fs::path& program, const std::string& folder,
                                      const std::vector<std::string>& extra = {},
                                      const std::string& stderrName = {})
    {
        ChildProcess::Options options;
        options.program = program.string();
        options.workingDirectory = folder;
        options.stderrFile =
            (dir.path() / (stderrName.empty() ? program.filename().string() + ".stderr"
                                              : stderrName))
                .string();
        options.environment = session();
        options.environment.insert(options.environment.end(), extra.begin(), extra.end());
        auto child = std::make_unique<ChildProcess>(options);
        // A program's start on a busy machine (several of these tests at
        // once) can take longer than a step.
        at(*child, "^ok control$", 0, 60s);
        return child;
    }

    // Sends a control command and returns its answer line.
    static std::string command(ChildProcess& child, const std::string& line)
    {
        const std::size_t from = child.lineCount();
        child.writeLine(line);
        return child.line(at(child, "^(ok|error)", from));
    }

    // Waits until the control finds the widget shown.
    static void visible(ChildProcess& child, const std::string& name)
    {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        std::string answer;
        while (std::chrono::steady_clock::now() < deadline) {
            answer = command(child, "find " + name);
            if (answer.rfind("ok visible=1", 0) == 0) {
                return;
            }
            std::this_thread::sleep_for(50ms);
        }
        FAIL() << name << " is not shown: " << answer;
    }

    void screen(const std::string& name)
    {
        EXPECT_TRUE(screenshot(xvfb.display(), fs::path(kShots) / (name + ".png"))) << name;
    }
};

TEST_F(InstallPackageGuiTest, InstallsRunsAndRemovesThePackage)
{
    ASSERT_TRUE(fs::exists(kPackage / "Install")) << "build the target lumo-package first";
    // The package as a person downloads it: the installer and its payload
    // in a folder of their own.
    const fs::path download = dir.path() / "download";
    fs::create_directories(download);
    fs::copy_file(kPackage / "Install", download / "Install");
    fs::copy_file(kPackage / "payload.zip", download / "payload.zip");
    for (const char* folder : {"home/Desktop", "config/Kora", "share", "cache", "runtime"}) {
        fs::create_directories(dir.path() / folder);
    }
    // The folder to install into already holds the user's own files,
    // among them folders of the names the programs use at run time.
    const std::pair<const char*, std::string> users[] = {
        {"temp/download.part", std::string("\0\x01partial\xff", 10)},
        {"backup/2019/notes.txt", "my backup\n"},
        {"notes.txt", "mine\r\n"},
    };
    for (const auto& [name, bytes] : users) {
        fs::create_directories((installDir() / name).parent_path());
        std::ofstream(installDir() / name, std::ios::binary) << bytes;
    }
    // And files of the user's under the names of the installation's files,
    // with modes of their own: a stopped installation puts them back.
    const std::pair<const char*, fs::perms> sameNames[] = {
        {"bin/readme.txt", fs::perms(0600)},
        {"bin/webapi.ini", fs::perms(0640)},
        {"Lumo.png", fs::perms(0755)},
    };
    for (const auto& [name, mode] : sameNames) {
        fs::create_directories((installDir() / name).parent_path());
        std::ofstream(installDir() / name, std::ios::binary) << "the user's own " << name;
        fs::permissions(installDir() / name, mode);
    }
    fs::permissions(dir.path() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    // The machine's program folder, where the installer proposes to install.
    std::ofstream(dir.path() / "config/Kora/registry.ini")
        << "[Software]\nMicrosoft\\Windows\\CurrentVersion\\ProgramFilesDir="
        << (dir.path() / "programs").string() << "\n";
    // A user of the room, to see the installed client come and go.
    auto carol = hostInRoom("carol", 1001);

    // 1. The installer: the proposed folder, the install button, the
    // question; closed while it unpacks, it asks, and stopping takes back
    // everything it wrote.
    const auto usersBefore = listing(dir.path() / "programs");
    const std::string controlSocket = (dir.path() / "lumo-control.sock").string();
    auto installer = run(download / "Install", download.string(),
                         {"LUMO_TEST_CONTROL=" + controlSocket, "KORA_MEDIA_TEST_DEVICES=1"},
                         "Install-stopped.stderr");
    visible(*installer, "installBtn");
    EXPECT_EQ("ok visible=1 text=" + installDir().string(),
              command(*installer, "find InstallPathEdit"));
    EXPECT_EQ("ok visible=1 text=Lumo直播1.0", command(*installer, "find titleLabel"));
    screen("install-01-folder");
    EXPECT_EQ("ok", command(*installer, "click installBtn"));
    // The folder holds the user's files: the installer asks first.
    visible(*installer, "installAnywayButton");
    screen("install-02-question");
    EXPECT_EQ("ok", command(*installer, "click installAnywayButton"));
    ASSERT_TRUE(closeWindowTitled(xvfb.display(), "Lumo"));
    visible(*installer, "stopInstallButton");
    screen("install-03-stop-question");
    EXPECT_EQ("ok", command(*installer, "click stopInstallButton"));
    EXPECT_EQ(installer->waitExit(30s), std::optional<int>(1))
        << readText(dir.path() / "Install-stopped.stderr") << installer->tail();
    EXPECT_EQ(usersBefore, listing(dir.path() / "programs"));
    for (const auto& [name, mode] : sameNames) {
        EXPECT_EQ(mode, fs::status(installDir() / name).permissions()) << name;
    }
    EXPECT_FALSE(fs::exists(desktopEntry()));
    EXPECT_FALSE(fs::exists(dir.path() / "share/applications"));
    EXPECT_EQ(readText(dir.path() / "Install-stopped.stderr").find("XCB error"),
              std::string::npos)
        << readText(dir.path() / "Install-stopped.stderr");

    // 2. Again, to the end page, the user's files of the installation's
    // names taken away first.
    for (const auto& [name, mode] : sameNames) {
        fs::remove(installDir() / name);
    }
    fs::remove(installDir() / "bin");
    installer = run(download / "Install", download.string(),
                    {"LUMO_TEST_CONTROL=" + controlSocket, "KORA_MEDIA_TEST_DEVICES=1"});
    visible(*installer, "installBtn");
    EXPECT_EQ("ok", command(*installer, "click installBtn"));
    visible(*installer, "installAnywayButton");
    EXPECT_EQ("ok", command(*installer, "click installAnywayButton"));
    // The bar while unpacking, as far as it can be caught (the unpacking is
    // quick); the values seen are reported.
    std::string seen;
    for (int shots = 0; shots < 3;) {
        const std::string bar = command(*installer, "find installProgress");
        if (bar.rfind("ok visible=0", 0) == 0 || bar.find("text=100%") != std::string::npos) {
            break;
        }
        const std::string value = bar.substr(bar.find("text=") + 5);
        if (value != "0%" && seen.find(" " + value) == std::string::npos) {
            seen += " " + value;
            screen("install-04-unpacking-" + std::to_string(++shots));
        }
    }
    std::cout << "progress seen while unpacking:" << seen << std::endl;
    visible(*installer, "installFinishedBtn");
    screen("install-05-done");

    // The installed tree: the programs of the folder and bin/.
    for (const char* file :
         {"Remover", "LumoUpdate", "Lumo.png", "install.manifest", "bin/Lumo", "bin/libDataHub.so",
          "bin/webapi.ini", "bin/update.ini", "bin/readme.txt", "bin/skin/head/default.png"}) {
        EXPECT_TRUE(fs::exists(installDir() / file)) << file;
    }
    // The three launchers, pointing into the installation.
    const std::string client = (installDir() / "bin/Lumo").string();
    const struct
    {
        fs::path entry;
        std::string exec;
    } launchers[] = {
        {desktopEntry(), client},
        {menu() / "Lumo直播.desktop", client},
        {menu() / "卸载.desktop", (installDir() / "Remover").string()},
    };
    for (const auto& launcher : launchers) {
        EXPECT_NE(readText(launcher.entry).find("\nExec=\"" + launcher.exec + "\"\n"),
                  std::string::npos)
            << launcher.entry;
        // With the product's picture.
        EXPECT_NE(
            readText(launcher.entry).find("\nIcon=" + (installDir() / "Lumo.png").string() + "\n"),
            std::string::npos)
            << launcher.entry;
    }
    // This test's service, as a person would set it in the settings file.
    std::ofstream(installDir() / "bin/webapi.ini") << webApiSettingsFor(service->ports());

    // 3. "立即运行" is ticked: finishing starts the installed client.
    EXPECT_EQ("ok", command(*installer, "click installFinishedBtn"));
    // Installed: the status says so, for scripts and package tools.
    EXPECT_EQ(installer->waitExit(15s), std::optional<int>(0))
        << readText(dir.path() / "Install.stderr") << installer->tail();
    lumo = LumoChild::attach(controlSocket, 30s);
    ASSERT_TRUE(lumo->connected()) << "the installed client did not start";
    shown("LoginWindow", 20s);
    screen("install-06-client");

    const std::set<pid_t> clients = processesOf(fs::canonical(client));
    ASSERT_EQ(1u, clients.size());
    const pid_t pid = *clients.begin();
    EXPECT_EQ(fs::canonical(installDir() / "bin"),
              fs::read_symlink("/proc/" + std::to_string(pid) + "/cwd"));
    // Every library it loaded is the installation's or the system's; none
    // comes from the build tree.
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    // Shared objects only: while the client still loads its plug-ins, the
    // loader has its cache (/etc/ld.so.cache) mapped too.
    const std::regex sharedObject(R"(.*/[^/]+\.so(\.[0-9]+)*$)");
    std::set<std::string> libraries;
    for (std::string line; std::getline(maps, line);) {
        const std::size_t slash = line.find('/');
        if (slash != std::string::npos && std::regex_match(line.substr(slash), sharedObject)) {
            libraries.insert(line.substr(slash));
        }
    }
    const std::string installed = fs::canonical(installDir()).string() + "/";
    int own = 0;
    for (const std::string& library : libraries) {
        const bool fromInstallation = library.rfind(installed, 0) == 0;
        own += fromInstallation ? 1 : 0;
        EXPECT_TRUE(fromInstallation || library.rfind("/usr/", 0) == 0 ||
                    library.rfind("/lib", 0) == 0)
            << library;
        EXPECT_EQ(library.find(kBuild.string()), std::string::npos) << library;
    }
    EXPECT_GE(own, 10) << "the client's own libraries were not loaded from bin/";
    EXPECT_TRUE(libraries.count(installed + "bin/libDataHub.so"));

    // 4. Signed in and in the room, as carol sees.
    logIn("erin");
    const std::size_t carolBefore = carol->lineCount();
    enterFromLobby(1001);
    at(*carol, "^host users room=1001 count=2 ", carolBefore, 20s);
    screen("install-07-room");

    // 5. A damaged package, started while the client is in the room: it is
    // found out before anything is ended or written, and says only that.
    const fs::path damaged = dir.path() / "damaged";
    fs::create_directories(damaged);
    fs::copy_file(kPackage / "Install", damaged / "Install");
    {
        std::string bytes = readText(kPackage / "payload.zip");
        bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
        std::ofstream(damaged / "payload.zip", std::ios::binary) << bytes;
    }
    const auto installedBefore = listing(installDir());
    const std::size_t carolBeforeDamaged = carol->lineCount();
    auto bad = run(damaged / "Install", damaged.string(), {}, "Install-damaged.stderr");
    visible(*bad, "installBtn");
    EXPECT_EQ("ok", command(*bad, "click installBtn")); // an earlier installation: no question
    visible(*bad, "okButton");
    screen("install-08-damaged");
    EXPECT_EQ("ok visible=1 text=安装包校验失败！", command(*bad, "find qt_msgbox_label"));
    EXPECT_EQ(clients, processesOf(fs::canonical(client))) << "the client was ended";
    EXPECT_EQ("ok", command(*bad, "click okButton"));
    // Back on the folder page, not on an empty progress bar.
    visible(*bad, "installBtn");
    EXPECT_EQ("ok visible=0 text=0%", command(*bad, "find installProgress"));
    screen("install-08b-damaged-back");
    EXPECT_EQ("ok", command(*bad, "click sysBtn_close"));
    EXPECT_EQ(bad->waitExit(15s), std::optional<int>(2));
    // The installer without its package beside it says that it is missing.
    const fs::path alone = dir.path() / "alone";
    fs::create_directories(alone);
    fs::copy_file(kPackage / "Install", alone / "Install");
    auto lonely = run(alone / "Install", alone.string(), {}, "Install-alone.stderr");
    visible(*lonely, "installBtn");
    EXPECT_EQ("ok", command(*lonely, "click installBtn"));
    visible(*lonely, "okButton");
    screen("install-08c-package-missing");
    EXPECT_EQ("ok visible=1 text=找不到安装包文件 " + (alone / "payload.zip").string() +
                  "，无法安装。请重新下载安装包，并把它和安装程序放在同一目录中。",
              command(*lonely, "find qt_msgbox_label"));
    EXPECT_EQ("ok", command(*lonely, "click okButton"));
    visible(*lonely, "installBtn");
    EXPECT_EQ("ok", command(*lonely, "click sysBtn_close"));
    EXPECT_EQ(lonely->waitExit(15s), std::optional<int>(2));
    EXPECT_EQ(installedBefore, listing(installDir()));
    for (std::size_t i = carolBeforeDamaged; i < carol->lineCount(); ++i) {
        EXPECT_EQ(carol->line(i).find("count=1"), std::string::npos) << carol->line(i);
    }

    // Files the user puts into the installation's folders after installing.
    // In bin/log too, beside the client's logs, which it recorded making.
    const std::pair<const char*, std::string> after[] = {
        {"bin/mine.txt", "mine after\n"},
        {"bin/skin/mine-after.png", "my picture"},
        {"bin/log/我的备份.txt", "my backup"},
    };
    for (const auto& [name, bytes] : after) {
        std::ofstream(installDir() / name, std::ios::binary) << bytes;
    }

    // 6. The uninstaller, from its launcher's place, with the client still
    // running: it asks, stops the client (which leaves the room and logs
    // out first), removes everything it installed and says so.
    const std::size_t carolInRoom = carol->lineCount();
    auto remover = run(installDir() / "Remover", installDir().string());
    visible(*remover, "removeButton");
    screen("install-09-remove");
    EXPECT_EQ("ok", command(*remover, "click removeButton"));
    at(*carol, "^host users room=1001 count=1 ids=10003$", carolInRoom, 20s);
    visible(*remover, "okButton");
    screen("install-10-removed");
    // It says what of the user's it left, and nothing of the installation
    // is left to remove by hand.
    const std::string said = command(*remover, "find qt_msgbox_label");
    for (const char* name : {"backup", "notes.txt", "temp", "bin/mine.txt",
                             "bin/skin/mine-after.png", "bin/log/我的备份.txt"}) {
        EXPECT_NE(said.find(std::string("  ") + name), std::string::npos) << said;
    }
    EXPECT_EQ(said.find("未能删除"), std::string::npos) << said;
    EXPECT_EQ("ok", command(*remover, "click okButton"));
    EXPECT_EQ(remover->waitExit(15s), std::optional<int>(0));

    EXPECT_TRUE(processesOf(fs::path(client)).empty());
    // It was a stop, not a kill: the client logged out and the service
    // answered (its errors go where the installer's went).
    EXPECT_NE(readText(dir.path() / "Install.stderr")
                  .find("Lumo: left the room and logged out (answered), quitting"),
              std::string::npos)
        << readText(dir.path() / "Install.stderr");
    // What stays is exactly what the user had, byte for byte.
    std::set<std::string> left;
    for (const auto& item : fs::recursive_directory_iterator(installDir())) {
        left.insert(fs::relative(item.path(), installDir()).string());
    }
    EXPECT_EQ((std::set<std::string>{"backup", "backup/2019", "backup/2019/notes.txt", "bin",
                                     "bin/log", "bin/log/我的备份.txt", "bin/mine.txt", "bin/skin",
                                     "bin/skin/mine-after.png", "notes.txt", "temp",
                                     "temp/download.part"}),
              left);
    for (const auto& [name, bytes] : after) {
        EXPECT_EQ(bytes, readText(installDir() / name)) << name;
    }
    for (const auto& [name, bytes] : users) {
        std::ifstream in(installDir() / name, std::ios::binary);
        const std::string content((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes, content) << name;
    }
    EXPECT_TRUE(fs::exists(dir.path() / "programs"));
    EXPECT_FALSE(fs::exists(desktopEntry()));
    EXPECT_TRUE(fs::is_directory(home() / "Desktop")) << "the desktop is the user's";
    EXPECT_FALSE(fs::exists(menu()));
    EXPECT_TRUE(fs::exists(download / "payload.zip"));
    carol->writeLine("quit");
    EXPECT_EQ(carol->waitExit(15s), std::optional<int>(0));

    // 7. Writing fails while the package is unpacked: bin/ refuses new
    // files (immutable, which even root cannot write into), or its disk is
    // full (a small file system mounted there). The installer says so in
    // words, naming the file, and leads back to the folder page.
    const fs::path bin = installDir() / "bin";
    const struct
    {
        const char* name; // also of its screenshot
        const char* said;
        std::string make;
        std::string undo;
    } failures[] = {
        {"no-permission", "没有权限写入 ", "chattr +i '" + bin.string() + "'",
         "chattr -i '" + bin.string() + "'"},
        {"disk-full", "磁盘空间不足，无法写入 ",
         "mount -t tmpfs -o size=256k tmpfs '" + bin.string() + "'",
         "umount '" + bin.string() + "'"},
    };
    const auto usersFiles = listing(bin);
    for (const auto& failure : failures) {
        SCOPED_TRACE(failure.name);
        if (std::system((failure.make + " 2>/dev/null").c_str()) != 0) {
            std::cout << "this machine cannot make the case '" << failure.name << "'" << std::endl;
            continue;
        }
        // Undone also when an assertion ends the case early.
        bool undone = false;
        const auto undo = [&] {
            undone = undone || std::system(failure.undo.c_str()) == 0;
            return undone;
        };
        const auto undoAtTheEnd = qScopeGuard([&] { undo(); });
        auto failing = run(download / "Install", download.string(), {},
                           std::string("Install-") + failure.name + ".stderr");
        visible(*failing, "installBtn");
        EXPECT_EQ("ok", command(*failing, "click installBtn"));
        // The folder holds the user's files (and, after the first case, what
        // that pass wrote): the installer may ask first.
        const auto shownNow = [&](const char* name) {
            return command(*failing, std::string("find ") + name).rfind("ok visible=1", 0) == 0;
        };
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!shownNow("okButton") && std::chrono::steady_clock::now() < deadline) {
            if (shownNow("installAnywayButton")) {
                EXPECT_EQ("ok", command(*failing, "click installAnywayButton"));
            }
            std::this_thread::sleep_for(50ms);
        }
        visible(*failing, "okButton");
        screen(std::string("install-11-") + failure.name);
        const std::string said = command(*failing, "find qt_msgbox_label");
        EXPECT_EQ(
            said.rfind("ok visible=1 text=" + std::string(failure.said) + bin.string() + "/", 0),
            0u)
            << said;
        EXPECT_EQ(said.find("error"), std::string::npos) << said;
        EXPECT_EQ("ok", command(*failing, "click okButton"));
        visible(*failing, "installBtn");
        EXPECT_EQ("ok", command(*failing, "click sysBtn_close"));
        EXPECT_EQ(failing->waitExit(15s), std::optional<int>(2));
        EXPECT_TRUE(undo());
        EXPECT_EQ(usersFiles, listing(bin)) << "the user's files in bin/";
    }
}

// With a file of the user's under the uninstaller's launcher's name, the
// end page says how to remove the client without it, between the product
// picture and the check box: the X server shows the picture whole (its
// "安装完成" included) and the notes below it, the window grown for them.
TEST_F(InstallPackageGuiTest, TheEndPageNamesTheUninstallerBelowTheWholePicture)
{
    ASSERT_TRUE(fs::exists(kPackage / "Install")) << "build the target lumo-package first";
    const fs::path download = dir.path() / "download";
    fs::create_directories(download);
    fs::copy_file(kPackage / "Install", download / "Install");
    fs::copy_file(kPackage / "payload.zip", download / "payload.zip");
    for (const char* folder : {"home/Desktop", "config/Kora", "cache", "runtime"}) {
        fs::create_directories(dir.path() / folder);
    }
    fs::permissions(dir.path() / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    std::ofstream(dir.path() / "config/Kora/registry.ini")
        << "[Software]\nMicrosoft\\Windows\\CurrentVersion\\ProgramFilesDir="
        << (dir.path() / "programs").string() << "\n";
    fs::create_directories(menu());
    std::ofstream(menu() / "卸载.desktop") << "[Desktop Entry]\nName=my own\n";

    auto installer = run(download / "Install", download.string(), {}, "Install-notes.stderr");
    visible(*installer, "installBtn");
    EXPECT_EQ("ok", command(*installer, "click installBtn"));
    visible(*installer, "installFinishedBtn");
    screen("install-11-end-page-notes");
    const std::string notes = command(*installer, "find shortcutInfo");
    EXPECT_NE(notes.find("请运行 " + (installDir() / "Remover").string()), std::string::npos)
        << notes;
    const QRect window = windowGeometry(xvfb.display(), "Lumo");
    ASSERT_FALSE(window.isEmpty());
    EXPECT_GT(window.height(), 358) << "the window grows for the notes";
    const QImage picture(QString::fromStdString(
        (kBuild / "installer/skin/Default/Background/pic_successful_installation.png").string()));
    ASSERT_FALSE(picture.isNull());
    // Below the 30-pixel title row, as wide as the window.
    EXPECT_GE(shownShare(xvfb.display(), picture.convertToFormat(QImage::Format_ARGB32),
                         window.topLeft() + QPoint(0, 30)),
              0.95);
    // The check box's white letters stay on the coloured part: its row
    // (above the gap, the button and the room below them) is not light.
    const QImage shown = QImage(
        QString::fromStdString((fs::path(kShots) / "install-11-end-page-notes.png").string()));
    const QRgb checkRow = shown.pixel(window.left() + 10, window.bottom() - 112);
    EXPECT_LT(qMin(qRed(checkRow), qMin(qGreen(checkRow), qBlue(checkRow))), 200)
        << std::hex << checkRow;
    EXPECT_EQ("ok", command(*installer, "click sysBtn_close"));
    EXPECT_EQ(installer->waitExit(15s), std::optional<int>(0));
    EXPECT_EQ(readText(dir.path() / "Install-notes.stderr").find("XCB error"), std::string::npos);
    EXPECT_EQ("[Desktop Entry]\nName=my own\n", readText(menu() / "卸载.desktop"));
}

} // namespace
} // namespace hosttest
