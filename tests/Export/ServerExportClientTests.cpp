// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExportServiceFixture.h"
#include "export/ExportServiceSettings.h"
#include "Support/GrowthRatio.h"
#include "Support/InvalidUtf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace ServerExportClientTests
{
using namespace Velmora::Testing;

namespace
{
    // A copy of what the client reported when the wait ended, so later checks don't depend on the
    // client's state moving on.
    struct Outcome
    {
        int state = -1;
        bool success = false;
        juce::String message;
    };

    /** One remote export by the client's own worker, waited for on the message loop. */
    Outcome exportWith (ServerExportClient& client, const juce::File& resultFile, const juce::String& pluginName,
                        const juce::String& operatingSystem = "mac")
    {
        client.startExport (resultFile, pluginName, "Beta", "Abcd", "au", operatingSystem, "AAEC");
        // Success and failure both end in the finished state, so the wait needs only this one
        // condition and the caller must look at the success flag and the message separately.
        const auto ended = pumpUntilWithin ([&] { return client.getState() == ServerExportClient::finished; }, 20000);
        // A fatal ASSERT can't be used in a function that returns a value, so a timeout is
        // recorded here and the unfinished state is still returned. That is why callers check the
        // outcome as well.
        EXPECT_TRUE (ended) << pluginName << ": still in state " << client.getState();
        return { client.getState(), client.isSuccessful(), client.getStatusMessage() };
    }
}

TEST (ServerExportClient, ARemoteExportIsRequestedPolledAndDownloaded)
{
    TempFolder folder;
    // Locals are destroyed in reverse order: the client goes first, then the log, the service and
    // finally the folder the service was given.
    ExportServiceFixture service (folder.getFile());
    ASSERT_TRUE (service.isRunning());

    VMemoryLog log;
    ServerExportClient client ("ana.lyst@example.org", log, service.getService());
    // The dots and the at sign are dropped from the address. The shortened form is what the
    // request bodies below must carry as UserId.
    EXPECT_EQ (client.getUserId(), "analystexampleorg");

    const auto resultFile = folder / "macOS.zip";
    const auto outcome = exportWith (client, resultFile, "Alpha");

    EXPECT_EQ (outcome.state, ServerExportClient::finished);
    EXPECT_TRUE (outcome.success) << outcome.message << "\n" << log.getBuffer();
    EXPECT_EQ (outcome.message, "Downloading finished");
    EXPECT_EQ (client.getProgress(), 1.0);

    juce::MemoryBlock downloaded;
    ASSERT_TRUE (resultFile.loadFileAsData (downloaded));
    // Compared inside EXPECT_TRUE so that a mismatch prints the size and not a dump of both
    // blocks.
    EXPECT_TRUE (downloaded == service.getResultBytes()) << "downloaded " << downloaded.getSize() << " bytes";

    EXPECT_EQ (service.getViolations(), "");
    const auto requests = service.getRequests();
    // One generate request, three status polls and one result download make five. The test stops
    // here on another count, since the checks by index below would then look at the wrong
    // requests.
    ASSERT_EQ (requests.size(), 5) << requests.joinIntoString ("\n");
    // Each recorded request starts with its path, a space and the body. The comparison is by
    // prefix but literal, so field order, spacing and the version number written here must match
    // what the client sends.
    EXPECT_TRUE (requests[0].startsWith ("/api/v1/file/generate {\"PluginName\": \"Alpha\", \"CompanyName\": \"Beta\", \"UniqueCode\": \"Abcd\", "
                                         "\"UserId\": \"analystexampleorg\", \"PluginType\": \"au\", \"OperatingSystem\": \"mac\", "
                                         "\"VelmoraVersion\": \"2.5.0\", \"Vst3Data\": \"AAEC\"}")) << requests[0];

    // Requests 1 to 3 are the polls. They carry only the four fields listed here, without the
    // company, the code or the Vst3Data of the first request.
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE (requests[i].startsWith ("/api/v1/file/status {\"UserId\": \"analystexampleorg\", \"PluginName\": \"Alpha\", "
                                             "\"PluginType\": \"au\", \"OperatingSystem\": \"mac\"}")) << requests[i];

    EXPECT_TRUE (requests[4].startsWith ("/api/v1/file/result ")) << requests[4];

    const auto report = log.getBuffer();

    // Each fragment must match the client's log text character by character. Their order in the
    // report is not checked.
    for (const auto* line : { "<ServerExportClient> Export request sent to server", "<ServerExportClient> Waiting for server export",
                              "<ServerExportClient> Downloading started", "<ServerExportClient> Donwload path: ",
                              "<ServerExportClient> Downloading finished" })
        EXPECT_TRUE (report.contains (line)) << line;

    EXPECT_FALSE (report.contains (ExportServiceFixture::token)) << "the bearer token never enters the report";

    // A finished client takes the next export; a second start while one runs is ignored.
    client.startExport (resultFile, "Again", "Beta", "Abcd", "au", "mac", "AAEC");
    // Called straight after the first start, with no message loop run in between, so the export
    // named Again is still under way.
    client.startExport (resultFile, "Ignored", "Beta", "Abcd", "au", "mac", "AAEC");
    // This wait relies on startExport leaving the finished state before it returns. Otherwise the
    // state left by the export before would satisfy it at once and the checks below would run too
    // early.
    ASSERT_TRUE (pumpUntilWithin ([&] { return client.getState() == ServerExportClient::finished; }, 20000));
    EXPECT_TRUE (client.isSuccessful());
    EXPECT_FALSE (service.getRequests().joinIntoString ("\n").contains ("Ignored"));
}

TEST (ServerExportClient, ErrorAnswersEndInTheFinishedStateWithTheirMessage)
{
    TempFolder folder;
    ExportServiceFixture service (folder.getFile());
    ASSERT_TRUE (service.isRunning());

    // The name is sent as the plugin name and selects the answer the service gives; the prefix
    // tells whether the generate, status or result step is the one that goes astray. The system
    // matters too, because the client words the same answer differently: gen-in-progress means an
    // ongoing export on mac but an already exported product name on windows. Messages are compared
    // whole, so a row ending in "Export failed: " expects nothing after it.
    const struct { const char* name; const char* system; bool success; juce::String message; } cases[] = {
        { "gen-rejected",        "mac",     false, "Export failed: Velmora formally screwed up the request, should not happen" },
        { "gen-update",          "mac",     false, "Export failed: Velmora version is too old" },
        { "gen-in-progress",     "mac",     false, "Export failed: This user has an ongoing export already" },
        { "gen-error-message",   "mac",     false, "Export failed: Server side error" },
        { "gen-error-message",   "windows", false, "Export failed: Server side error: disk full" },
        { "gen-error",           "windows", false, "Export failed: Malformed response: {\"status\": \"error\"}" },
        { "gen-in-progress",     "windows", false, "Export failed: Already exported with this product name" },
        { "gen-done",            "windows", true,  "Export finished successfully" },
        { "gen-not-json",        "mac",     false, "Export failed: " },
        { "status-expired",      "mac",     false, "Export failed: Download link too old" },
        { "status-missing",      "mac",     false, "Export failed: Request not found on server" },
        { "status-error",        "mac",     false, "Export failed: Unknown error" },
        { "status-error-message","mac",     false, "Export failed: Error during processing: out of disk" },
        { "status-not-json",     "mac",     false, "Export failed: " },
        { "result-missing",      "mac",     false, "Download failed with status: 404" },
        // A redirect is not followed: it could lead the request to an address never checked.
        { "gen-redirect",        "mac",     false, "Export failed: " },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.name) + " for " + c.system);
        // A new log for each case, so that a line written by an earlier case can't satisfy the
        // check on the report.
        VMemoryLog log;
        ServerExportClient client ("user", log, service.getService());
        const auto outcome = exportWith (client, folder / "result.bin", c.name, c.system);
        EXPECT_EQ (outcome.state, ServerExportClient::finished);
        EXPECT_EQ (outcome.success, c.success);
        EXPECT_EQ (outcome.message, c.message);
        // This finds the message anywhere in the report, even as the start of a longer line. The
        // exact wording is settled by the comparison above.
        EXPECT_TRUE (log.getBuffer().contains ("<ServerExportClient> " + c.message));
    }

    {
        SCOPED_TRACE ("an unknown answer reaches the report whole");
        VMemoryLog log;
        ServerExportClient client ("user", log, service.getService());
        const auto outcome = exportWith (client, folder / "result.bin", "gen-unknown-long");
        // Rebuilds the service's answer character for character: 26 characters before the padding,
        // 5000 of padding and 2 after it, 5028 in all. Any shortening on the way to the message or
        // the log makes the checks below fail.
        const auto answer = "{\"status\": \"odd\", \"pad\": \"" + juce::String::repeatedString ("x", 5000) + "\"}";
        EXPECT_EQ (outcome.message, "Export failed: Unknown response, should not happen: " + answer);
        EXPECT_TRUE (log.getBuffer().contains ("<ServerExportClient> " + outcome.message));
    }

    {
        SCOPED_TRACE ("a wrong token is refused by the service");
        VMemoryLog log;
        // A copy of the settings, so the changed token stays in this block and the following ones
        // get the right token again.
        auto wrongToken = service.getService();
        wrongToken.token = "wrong";
        ServerExportClient client ("user", log, wrongToken);
        const auto outcome = exportWith (client, folder / "result.bin", "Alpha");
        // A refused token ends in the same message as the gen-rejected row above.
        EXPECT_EQ (outcome.message, "Export failed: Velmora formally screwed up the request, should not happen");
        // This works only while no ordinary log line contains the word used as the token.
        EXPECT_FALSE (log.getBuffer().contains ("wrong"));
    }

    {
        SCOPED_TRACE ("nobody listening");
        VMemoryLog log;
        auto refused = service.getService();
        // Port 1 on loopback is expected to have no listener. The connection fails before any HTTP
        // status arrives, which is why the message ends in code 0.
        refused.baseUrl = "http://127.0.0.1:1";
        ServerExportClient client ("user", log, refused);
        const auto outcome = exportWith (client, folder / "result.bin", "Alpha");
        EXPECT_EQ (outcome.message, "Export failed: Failed to establish connection to the server during plugin generation, HTTP code: 0");
    }

    {
        SCOPED_TRACE ("no service configured");
        VMemoryLog log;
        // A default Service has no address. The refusal must still arrive through the finished
        // state, or exportWith would run into its time limit.
        ServerExportClient client ("user", log, {});
        const auto outcome = exportWith (client, folder / "result.bin", "Alpha");
        EXPECT_FALSE (outcome.success);
        EXPECT_EQ (outcome.message, "Export failed: no export web service address is configured");
    }

    // Only the request with the wrong token broke the service's checks.
    const auto violations = juce::StringArray::fromLines (service.getViolations().trim());
    // All blocks above share one service, so its violations add up over the whole test. The text
    // is trimmed first because a line break at the end would count as a further, empty line.
    ASSERT_EQ (violations.size(), 1) << service.getViolations();
    EXPECT_EQ (violations[0], "/api/v1/file/generate: wrong Authorization header");
}

TEST (ServerExportClient, CancelWakesAWaitingExportAndLeavesItIdle)
{
    TempFolder folder;
    ExportServiceFixture service (folder.getFile());
    ASSERT_TRUE (service.isRunning());

    VMemoryLog log;
    // One minute between polls, far longer than the cancel may take, so a cancel that merely
    // waited for the next poll would be noticed.
    const int pollMs = 60000;
    ServerExportClient client ("user", log, service.getService (pollMs));
    client.startExport (folder / "result.bin", "Alpha", "Beta", "Abcd", "au", "mac", "AAEC");
    // Cancelling is only of interest here once the client has sent its request and is waiting
    // between polls, so the test must see that state first.
    ASSERT_TRUE (pumpUntilWithin ([&] { return client.getState() == ServerExportClient::waitingForServer; }, 20000));

    // Woken, not left to wait out the pause before its next poll.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The clock is started after the wait above, so only the cancel itself is timed.
    client.cancel();
    // The limit is 60000 / 10 = 6000 ms, wide enough for a slow machine yet well short of the
    // pause.
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, pollMs / 10.0);
    // Read without running the message loop again, so cancel must have put the client back to idle
    // by the time it returns.
    EXPECT_EQ (client.getState(), ServerExportClient::idle);
    EXPECT_FALSE (client.isSuccessful());
    EXPECT_TRUE (log.getBuffer().contains ("<ServerExportClient> Export cancelled"));
    EXPECT_FALSE ((folder / "result.bin").exists());
}

TEST (ServerExportClient, TheTokenGoesOnlyOverHttpsOrToThisComputer)
{
    const struct { const char* address; bool allowed; } cases[] = {
        { "https://export.example.com",             true },
        { "HTTPS://Export.Example.com:8443/base/",  true },
        { "http://127.0.0.1:8080",                  true },
        { "http://127.12.0.1",                      true },
        { "http://localhost:9000/",                 true },
        { "http://[::1]:9000",                      true },
        { "http://export.example.com",              false },
        { "http://10.0.0.5:8080",                   false },
        { "http://127.0.0.1.example.com",           false },
        { "http://localhost.example.com",           false },
        { "http://127.0.0.1@example.com",           false },
        { "http://example.com\\@127.0.0.1",         false },
        { "http://127.0.0.256",                     false },
        { "http://[::1]x",                          false },
        { "ftp://127.0.0.1",                        false },
        { "export.example.com",                     false },
    };

    for (const auto& c : cases)
    {
        // The check is a static function that needs no client, so the table runs without any
        // connection.
        const auto result = ServerExportClient::checkServiceAddress (c.address);
        EXPECT_EQ (result.wasOk(), c.allowed) << c.address << ": " << result.getErrorMessage();
    }

    // A refused address is never contacted: a listener on this machine's own network address
    // (not loopback) sees no connection, so the token never left the program.
    juce::IPAddress outside;

    for (const auto& address : juce::IPAddress::getAllAddresses())
        if (! address.isNull() && address.toString() != "127.0.0.1")
            outside = address;

    if (outside.isNull())
        GTEST_SKIP() << "this machine has no network address besides loopback";

    juce::StreamingSocket listener;
    // Port 0 lets the system choose a free port, which is read back below to build the address.
    ASSERT_TRUE (listener.createListener (0, outside.toString()));

    TempFolder folder;
    VMemoryLog log;
    ServerExportClient::Service refused;
    // Plain http to an address that isn't loopback, so the rule tested by the table must refuse it
    // even though something is listening there.
    refused.baseUrl = "http://" + outside.toString() + ":" + juce::String (listener.getBoundPort());
    refused.token = ExportServiceFixture::token;
    ServerExportClient client ("user", log, refused);

    const auto outcome = exportWith (client, folder / "result.bin", "Alpha");
    EXPECT_FALSE (outcome.success);
    EXPECT_TRUE (outcome.message.startsWith ("Export failed: the export service address")) << outcome.message;
    // A connection waiting to be accepted would make the listener ready and return 1; 0 means that
    // none came within 200 ms. The wait follows the end of the export, so a connection made during
    // it would be seen too.
    EXPECT_EQ (listener.waitUntilReady (true, 200), 0) << "a request reached " << refused.baseUrl;
    EXPECT_FALSE (log.getBuffer().contains (ExportServiceFixture::token));
}

TEST (ExportServiceSettings, TheAddressAndTokenComeFromTheSettingsOrTheEnvironment)
{
    juce::PropertySet settings;
    // Holds only if the two variables are not already set in the environment the tests are started
    // from.
    EXPECT_FALSE (ExportServiceSettings::load (&settings).isConfigured());

    // The variables belong to the whole process, so they must be removed again before other code
    // reads these settings. The last argument overwrites an existing value.
    ASSERT_TRUE (setenv (ExportServiceSettings::urlVariable, "https://env.invalid", 1) == 0);
    ASSERT_TRUE (setenv (ExportServiceSettings::tokenVariable, "envtoken", 1) == 0);
    EXPECT_EQ (ExportServiceSettings::load (&settings).baseUrl, "https://env.invalid");
    // With no settings at all, the environment alone supplies the values.
    EXPECT_EQ (ExportServiceSettings::load (nullptr).token, "envtoken");

    // The variables are still set, so the checks below show that the settings win over the
    // environment. The spaces show that the address is trimmed.
    settings.setValue (ExportServiceSettings::urlKey, " https://settings.invalid ");
    settings.setValue (ExportServiceSettings::tokenKey, "settingstoken");
    EXPECT_EQ (ExportServiceSettings::load (&settings).baseUrl, "https://settings.invalid");
    EXPECT_EQ (ExportServiceSettings::load (&settings).token, "settingstoken");

    // Cleared so that the next loads can find values only in the program's own settings file.
    unsetenv (ExportServiceSettings::urlVariable);
    unsetenv (ExportServiceSettings::tokenVariable);
    EXPECT_FALSE (ExportServiceSettings::loadFromProgramSettings().isConfigured());

    {
        // Written through the path and options that loadFromProgramSettings is expected to use.
        // The folder may not exist yet, so it is created first, and the block closes the file
        // object before the values are read back.
        const auto file = ExportServiceSettings::getProgramSettingsFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        juce::PropertiesFile programSettings (file, ExportServiceSettings::getProgramSettingsOptions());
        programSettings.setValue (ExportServiceSettings::urlKey, "https://saved.invalid");
        programSettings.setValue (ExportServiceSettings::tokenKey, "savedtoken");
        ASSERT_TRUE (programSettings.save());
    }

    const auto saved = ExportServiceSettings::loadFromProgramSettings();
    EXPECT_EQ (saved.baseUrl, "https://saved.invalid");
    EXPECT_EQ (saved.token, "savedtoken");

    // A settings file or a variable whose bytes are not UTF-8 counts as none.
    const juce::ScopeGuard unset { [] { unsetenv (ExportServiceSettings::urlVariable); unsetenv (ExportServiceSettings::tokenVariable); } };

    for (const auto& form : Velmora::Testing::invalidUtf8Forms())
    {
        SCOPED_TRACE (form.label);
        const auto address = "https://" + form.bytes + ".invalid";
        // Written by hand so that the malformed bytes reach the file unchanged. The two names must
        // stay equal to urlKey and tokenKey: with other names the load would find no values and
        // the check below would pass without testing the bytes.
        const auto text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"exportServiceUrl\" val=\"" + address
                          + "\"/>\n  <VALUE name=\"exportServiceToken\" val=\"savedtoken\"/>\n</PROPERTIES>\n";
        ASSERT_TRUE (ExportServiceSettings::getProgramSettingsFile().replaceWithData (text.data(), text.size()));
        // From the second form on, the variables of the previous round are still set, so the file
        // and the environment both hold a malformed address here.
        EXPECT_FALSE (ExportServiceSettings::loadFromProgramSettings().isConfigured());

        // With the file gone, the environment is the only source left for the second half of the
        // round.
        ASSERT_TRUE (ExportServiceSettings::getProgramSettingsFile().deleteFile());
        ASSERT_TRUE (setenv (ExportServiceSettings::urlVariable, address.c_str(), 1) == 0);
        // The token is well formed, so the address alone must be what leaves the service
        // unconfigured.
        ASSERT_TRUE (setenv (ExportServiceSettings::tokenVariable, "envtoken", 1) == 0);
        EXPECT_FALSE (ExportServiceSettings::loadFromProgramSettings().isConfigured());
    }
}

// Feeds raw answers straight to the client's static functions, first for their results and then
// for their cost. No service or connection is involved.
TEST (ServerExportClient, HostileAnswersAreRefusedInTime)
{
    // Answers fit the client's 1 MB limit; each is read or refused at a cost in step with its size.
    struct Case
    {
        const char* label;
        // Held as raw bytes, not as a juce::String, because one case is not valid UTF-8.
        std::string bytes;
        bool generateSucceeds;
        // Compared as a prefix, because for an unknown response the client appends the answer
        // itself. The status message below is compared whole.
        const char* generateMessage;
        int status;
        const char* statusMessage;
    };

    // Each answer is read both as a generate and as a status answer, so done succeeds only in the
    // first role and ready only in the second. The nested objects take 5 bytes each, 500,000 in
    // all, and are never closed. The status past int64 is still read and merely unknown, while
    // 1e999, beyond the range of a double, spoils an answer whose status is done. The bytes e2 82
    // begin a three-byte character that the closing quote cuts off.
    const std::vector<Case> cases {
        { "100,000 open brackets", std::string (100000, '['), false, "", ServerExportClient::StatusResult::failed, "" },
        { "100,000 nested objects", [] { std::string s; for (int i = 0; i < 100000; ++i) s += "{\"a\":"; return s; }(), false, "",
          ServerExportClient::StatusResult::failed, "" },
        { "a status number past int64", "{\"status\": 99999999999999999999999}", false, "Unknown response, should not happen: ",
          ServerExportClient::StatusResult::failed, "Unknown error" },
        { "a number past double", "{\"status\": \"done\", \"eta\": 1e999}", false, "", ServerExportClient::StatusResult::failed, "" },
        { "invalid UTF-8", "{\"status\": \"done\", \"message\": \"\xe2\x82\"}", false, "", ServerExportClient::StatusResult::failed, "" },
        { "a good answer", "{\"status\": \"done\"}", true, "Successfully published for Windows", ServerExportClient::StatusResult::failed,
          "Unknown error" },
        { "ready", "{\"status\": \"ready\", \"extra\": [1, 2, {\"x\": null}]}", false, "Unknown response, should not happen: ",
          ServerExportClient::StatusResult::ready, "Plugin ready to download" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // The bytes become text once, and both readings below work on that same text.
        const auto text = ServerExportClient::answerText (c.bytes.data(), c.bytes.size());
        // The status code is fixed at 200, so only the body decides the result.
        const auto generated = ServerExportClient::interpretGenerate (true, 200, text, "windows");
        const auto status = ServerExportClient::interpretStatus (true, 200, text);

        EXPECT_EQ (generated.success, c.generateSucceeds);
        EXPECT_TRUE (generated.message.startsWith (c.generateMessage)) << generated.message;
        EXPECT_EQ (status.status, c.status);
        EXPECT_EQ (status.message, c.statusMessage);
    }

    // In time: ten times the brackets or objects cost about ten times as much or less.
    const auto brackets = [] (int n) { return std::string ((size_t) n, '['); };
    const auto objects = [] (int n) { std::string s; for (int i = 0; i < n; ++i) s += "{\"a\":"; return s; };

    // Two lambdas have different types, so both are wrapped in std::function to fit in one list.
    for (const auto& make : { std::function<std::string (int)> (brackets), std::function<std::string (int)> (objects) })
    {
        // Built outside the measured function, so the cost of making the input doesn't count. The
        // brackets give 10,000 and 100,000 bytes, the objects 50,000 and 500,000.
        const auto small = make (10000), large = make (100000);
        // Ten times the input should cost about ten times the time; work that grew with the square
        // of the size would cost a hundred times as much.
        const auto growth = Velmora::Testing::growthBeyondLinear ([&] (bool big)
        {
            // A reference, so that no copy of the input is added to the measured time.
            const auto& bytes = big ? large : small;
            const auto text = ServerExportClient::answerText (bytes.data(), bytes.size());
            (void) ServerExportClient::interpretGenerate (true, 200, text, "windows");
            (void) ServerExportClient::interpretStatus (true, 200, text);
        });
        // The first five characters are enough to tell in a failure which of the two shapes was
        // too slow.
        EXPECT_LT (growth, Velmora::Testing::linearGrowthLimit) << small.substr (0, 5);
    }
}
}
