// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Utils/VMemoryLog.h"

#include <atomic>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

/** Client of the export web service, which builds the macOS version of a plug-in remotely:
    a generate request, a status request polled until the build is ready or failed, then the
    download of the result into a file.

    Every request is a POST of a one-line JSON body to the service's base URL plus a path, with
    the bearer token and a JSON content type. The base URL and the token are configuration
    (`Service`), never part of the program; the token is never written to the report, and
    only sent over https (plain http only to this computer, see checkServiceAddress).

    Threads: no request ever runs on the message thread. `startExport` runs the whole remote
    export on the client's own worker thread; `runExport` runs it on the calling (worker)
    thread. The state, progress, success flag and status message are published for a timer
    on the message thread to read. `cancel` may be called from any thread but the worker's; it
    wakes a waiting poll and aborts a request in flight. Create and destroy on the message
    thread; the memory log must outlive the client.
*/
class ServerExportClient
{
public:
    /** Where the service lives and how the client polls it. */
    struct Service
    {
        juce::String baseUrl;            ///< e.g. "https://host", no trailing path; empty: not configured
        juce::String token;              ///< the bearer token; key material, never logged
        int connectionTimeoutMs = 10000;
        int statusPollMs = 5000;         ///< wait between two status requests

        bool isConfigured() const { return baseUrl.trim().isNotEmpty(); }
    };

    struct ExportRequest
    {
        juce::String userId, pluginName, companyName, uniqueCode, operatingSystem, pluginType, data;
    };

    struct GenerateResult
    {
        bool success = false;
        juce::String message;
    };

    struct StatusResult
    {
        enum { ready = 0, inProgress = 1, failed = 2 };
        int status = failed;
        juce::String message;
    };

    enum State { idle = 0, waitingForServer = 1, downloading = 2, finished = 3 };

    /** The unit name of every report line the client writes. */
    static constexpr const char* logUnit = "ServerExportClient";

    /** The version of this program as the service knows it. */
    static constexpr const char* programVersion = "2.5.0";

    ServerExportClient (const juce::String& userId, VMemoryLog& memoryLog, Service service);
    ~ServerExportClient();

    /** Starts a remote export on the worker thread. Ignored unless idle or finished. */
    void startExport (const juce::File& resultFile, const juce::String& pluginName, const juce::String& companyName,
                      const juce::String& uniqueCode, const juce::String& pluginType,
                      const juce::String& operatingSystem, const juce::String& data);

    /** The same remote export on the calling thread, which must not be the message thread.
        `shouldStop` is asked while waiting; a stop or `cancel` leaves the state idle.
        True when the whole export succeeded. Ignored (false) while another export runs. */
    bool runExport (const juce::File& resultFile, const ExportRequest& request,
                    const std::function<bool()>& shouldStop = {});

    /** Stops the running export: wakes the worker, aborts a request in flight and waits for
        the worker to end. The state becomes idle. */
    void cancel();

    GenerateResult requestGenerate (const ExportRequest& request);
    StatusResult checkStatus (const juce::String& userId, const juce::String& pluginName,
                              const juce::String& pluginType, const juce::String& operatingSystem);

    /** Downloads the result into `target` (replaced through a temporary file), publishing the
        progress as it goes. Returns the HTTP status code, 0 when there was no answer, or -1
        when the download was stopped or could not be stored. */
    int downloadResult (const juce::String& userId, const juce::String& pluginName, const juce::String& pluginType,
                        const juce::String& operatingSystem, const juce::File& target);

    /** One-line JSON object of the pairs, in order, every value a string. */
    static juce::String buildJsonBody (const std::vector<std::pair<juce::String, juce::String>>& members);

    /** The user id as the service knows it: every at sign and full stop removed. */
    static juce::String sanitiseUserId (const juce::String& userId);

    /** Ok when the bearer token may be sent to this base URL: any https:// address, and plain
        http:// only to a loopback address (127.x.x.x, ::1, localhost), as a local test service
        uses. Otherwise the message says why; no request is sent to such an address. */
    static juce::Result checkServiceAddress (const juce::String& baseUrl);

    /** A text from outside (a server answer, a configured address) as a window shows it: at
        most 200 characters, one line. The report keeps answers whole. */
    static juce::String clipAnswer (const juce::String& answer);

    /** The text of an answer's bytes; empty when they are not valid UTF-8. */
    static juce::String answerText (const void* data, size_t sizeInBytes);

    /** What a generate answer means: `answered` is false when the request got no answer, with
        the HTTP status code (or 0); `text` is the answer's JSON. */
    static GenerateResult interpretGenerate (bool answered, int statusCode, const juce::String& text,
                                             const juce::String& operatingSystem);

    /** What a status answer means, as `interpretGenerate`. */
    static StatusResult interpretStatus (bool answered, int statusCode, const juce::String& text);

    int getState() const noexcept           { return state.load(); }
    bool isSuccessful() const noexcept      { return success.load(); }
    double getProgress() const noexcept     { return progress.load(); }
    juce::String getStatusMessage() const;
    const juce::String& getUserId() const noexcept { return userId; }
    const Service& getService() const noexcept     { return service; }

private:
    class Worker;
    struct Answer { int statusCode = 0; bool answered = false; juce::String text; };

    Answer post (const juce::String& path, const juce::String& body);
    std::unique_ptr<juce::WebInputStream> openRequest (const juce::String& path, const juce::String& body);
    bool shouldStopNow (const std::function<bool()>& shouldStop) const;
    bool finish (bool ok, const juce::String& message);
    void setStatusMessage (const juce::String& text, bool writeToLog = true);
    void log (const juce::String& text);

    const juce::String userId;
    VMemoryLog& memoryLog;
    const Service service;

    std::atomic<int> state { idle };
    std::atomic<bool> success { false };
    std::atomic<double> progress { 0.0 };
    std::atomic<bool> cancelRequested { false };
    juce::WaitableEvent wakeUp;

    mutable juce::CriticalSection statusLock;
    juce::String statusMessage;

    juce::CriticalSection requestLock;             // guards activeRequest
    juce::WebInputStream* activeRequest = nullptr;

    std::unique_ptr<Worker> worker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServerExportClient)
};
