// The settings file the host program is pointed at: read over the defaults,
// and refused in words when it names a certificate authority file that
// cannot be used, rather than running on without the trust it asked for.

#include "HostSettings.h"

#include "WebApiSettings.h"
#include "WebApiTrust.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

namespace host {
namespace {

struct SettingsCase
{
    const char* name;
    const char* text;     // the settings file; nullptr: none is written
    const char* expected; // part of the error; "" for none
};

TEST(HostSettingsTest, ASettingsFileThatCannotBeUsedIsAnError)
{
    const SettingsCase cases[] = {
        {"good", "[webapi]\nhost=127.0.0.1:1\nlookupHost=127.0.0.1\n", ""},
        {"missing file", nullptr, "cannot read the settings file"},
        {"authority file missing", "[webapi]\nhost=127.0.0.1:1\ncaFile=tls/ca.pem\n",
         "does not exist"},
        {"authority file without a certificate", "[webapi]\nhost=127.0.0.1:1\ncaFile=webapi.ini\n",
         "holds no PEM certificate"},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const std::filesystem::path file = dir.path() / "webapi.ini";
        if (c.text) {
            std::ofstream(file) << c.text;
        }
        HostOptions options;
        options.settingsFile = QString::fromStdString(file.string());
        const WebSetup setup = applyWebSettings(options);
        if (*c.expected == '\0') {
            EXPECT_TRUE(setup.error.isEmpty()) << setup.error.toStdString();
            EXPECT_EQ(WebApiSettings::current().webApiHost, "127.0.0.1:1");
        } else {
            EXPECT_TRUE(setup.error.contains(QString::fromUtf8(c.expected)))
                << setup.error.toStdString();
        }
        WebApiSettings::resetToDefaults();
    }
}

} // namespace
} // namespace host
