/*
 * Builds one set of web API values in layers and hands it to WebApiSettings::apply in a single
 * call: the current values, then those of a named settings file, then each option that is present.
 * The returned WebSetup describes the final values, or carries an error text when the function
 * ended before that call.
 */
#include "HostSettings.h"

#include "WebApiSettings.h"
#include "WebApiTrust.h"

#include <QFileInfo>

namespace host {

WebSetup applyWebSettings(const HostOptions& options)
{
    WebSetup setup;
    // Reading the values once loads the file beside the program first, so
    // that it never replaces what is applied below.
    WebApiSettings::Values values = WebApiSettings::current();
    if (!options.settingsFile.isEmpty()) {
        if (!QFileInfo::exists(options.settingsFile) ||
            !WebApiSettings::loadFile(options.settingsFile)) {
            setup.error = QStringLiteral("cannot read the settings file");
            return setup;
        }
        if (!WebApiTrust::problem().isEmpty()) {
            setup.error = WebApiTrust::problem();
            return setup;
        }
        // The copy taken above predates the load, so it is fetched again; otherwise apply would
        // put the old values back.
        values = WebApiSettings::current();
    }
    if (options.lookup) {
        values.lookupHost = options.lookup->host;
        values.lookupPort = options.lookup->port;
    }
    if (options.webApi) {
        const QString address =
            QStringLiteral("%1:%2").arg(options.webApi->host).arg(options.webApi->port);
        values.webApiHost = address;
        values.imageHost = address;
    }
    if (options.webPlainHttp) {
        const WebApiSettings::Scheme scheme =
            *options.webPlainHttp ? WebApiSettings::Scheme::Http : WebApiSettings::Scheme::Https;
        values.schemes.fill(scheme);
        values.imageScheme = scheme;
    }
    if (!options.installFolder.isEmpty()) {
        values.installFolder = options.installFolder;
    }
    WebApiSettings::apply(values);

    // Judged by the final host names alone: a new port with the default host still counts as not
    // configured.
    const WebApiSettings::Values defaults = WebApiSettings::defaults();
    setup.lookupConfigured = values.lookupHost != defaults.lookupHost;
    setup.webConfigured = values.webApiHost != defaults.webApiHost;
    setup.lookupAddress = QStringLiteral("%1:%2").arg(values.lookupHost).arg(values.lookupPort);
    return setup;
}

} // namespace host
