// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ServerExportClient.h"

#include "Utils/FileReplacement.h"
#include "Utils/SafeJson.h"
#include "Utils/Utf8.h"

namespace
{
    // Each path is appended to the service address after its trailing slashes are stripped, so it
    // has to keep its own leading slash.
    const juce::String generatePath ("/api/v1/file/generate");
    const juce::String statusPath ("/api/v1/file/status");
    const juce::String resultPath ("/api/v1/file/result");

    constexpr double waitingFillMs = 120000.0;     // the bar fills over two minutes of waiting
    // 1048576 bytes. The limit applies to the short JSON answers read by `post`; the result
    // download goes to disk in chunks and is not bound by it.
    constexpr int maximumAnswerBytes = 1 << 20;

    /** The object of a JSON answer, or null when the answer is none. */
    juce::DynamicObject* objectOf (const juce::var& parsed)
    {
        // The returned pointer is borrowed from `parsed`, so the caller keeps that var alive for
        // as long as it uses the object.
        return parsed.getDynamicObject();
    }

}

ServerExportClient::GenerateResult ServerExportClient::interpretGenerate (bool answered, int statusCode, const juce::String& text,
                                                                          const juce::String& operatingSystem)
{
    using Result = ServerExportClient::GenerateResult;

    if (! answered)
        return { false, "Failed to establish connection to the server during plugin generation, HTTP code: "
                            + juce::String (statusCode) };

    juce::var parsed;
    SafeJson::parse (text, parsed);
    auto* object = objectOf (parsed);

    if (object == nullptr || ! object->hasProperty ("status"))
        return {};

    const auto status = object->getProperty ("status").toString();

    // Tested before the split by operating system because this answer means the same on both
    // routes.
    if (status == "update")
        return { false, "Velmora version is too old" };

    // The two routes use different status words. On Windows "done" already completes the export,
    // while on the other route "received" only means that the polling in `runExport` can begin.
    // The comparison is exact, so any other spelling takes the second branch.
    if (operatingSystem == "windows")
    {
        if (status == "done")         return { true, "Successfully published for Windows" };
        if (status == "in progress")  return { false, "Already exported with this product name" };

        if (status == "error")
            return object->hasProperty ("message")
                       ? Result { false, "Server side error: " + object->getProperty ("message").toString() }
                       : Result { false, "Malformed response: " + text };
    }
    else
    {
        if (status == "received")     return { true, "Mac export initiated" };
        if (status == "rejected")     return { false, "Velmora formally screwed up the request, should not happen" };
        if (status == "in progress")  return { false, "This user has an ongoing export already" };
        if (status == "error")        return { false, "Server side error" };
    }

    // Also reached by a word that only the other route knows: "received" in answer to a Windows
    // request ends here as a failure.
    return { false, "Unknown response, should not happen: " + text };
}

ServerExportClient::StatusResult ServerExportClient::interpretStatus (bool answered, int statusCode, const juce::String& text)
{
    using Status = ServerExportClient::StatusResult;

    // An unanswered status request counts as failed, not as still in progress, so one lost poll
    // ends the export in `runExport`.
    if (! answered)
        return { Status::failed, "Failed to establish connection to the server during status checking, HTTP code: "
                                     + juce::String (statusCode) };

    juce::var parsed;
    SafeJson::parse (text, parsed);
    auto* object = objectOf (parsed);

    if (object == nullptr || ! object->hasProperty ("status"))
        return { Status::failed, {} };

    const auto status = object->getProperty ("status").toString();

    if (status == "ready")        return { Status::ready, "Plugin ready to download" };
    if (status == "in progress")  return { Status::inProgress, "Export is in progress" };
    if (status == "missing")      return { Status::failed, "Request not found on server" };
    if (status == "expired")      return { Status::failed, "Download link too old" };

    // An error without a message falls through to the general text below.
    if (status == "error" && object->hasProperty ("message"))
        return { Status::failed, "Error during processing: " + object->getProperty ("message").toString() };

    return { Status::failed, "Unknown error" };
}

juce::String ServerExportClient::answerText (const void* data, size_t sizeInBytes)
{
    // An answer that is not UTF-8 is no answer of the service.
    return Velmora::Utf8::decode (static_cast<const char*> (data), sizeInBytes).value_or (juce::String());
}

//==============================================================================
class ServerExportClient::Worker final : public juce::Thread
{
public:
    // The job receives the worker itself so that it can poll `threadShouldExit` on the thread that
    // runs it.
    explicit Worker (std::function<void (Worker&)> jobToRun)
        : juce::Thread ("ServerExportClient"), job (std::move (jobToRun)) {}

    // Waits without a time limit. The running job uses `job` and whatever it captured, so none of
    // that may be destroyed before the thread has ended.
    ~Worker() override { stopThread (-1); }

    void run() override { job (*this); }

private:
    std::function<void (Worker&)> job;
};

//==============================================================================
ServerExportClient::ServerExportClient (const juce::String& id, VMemoryLog& log, Service s)
    : userId (sanitiseUserId (id)), memoryLog (log), service (std::move (s))
{
    memoryLog.message (logUnit, "Export user ID is: " + userId);
}

ServerExportClient::~ServerExportClient()
{
    // The flag is set before `requestLock` is taken. `openRequest` tests it under the same lock,
    // so a request is either registered already and cancelled below, or it sees the flag and is
    // never sent.
    cancelRequested = true;
    wakeUp.signal();

    {
        const juce::ScopedLock lock (requestLock);

        if (activeRequest != nullptr)
            activeRequest->cancel();
    }

    // Joins the worker here, while the locks, the event and the state that its job uses still
    // exist.
    worker = nullptr;
}

juce::String ServerExportClient::sanitiseUserId (const juce::String& id)
{
    return id.removeCharacters ("@.");
}

juce::Result ServerExportClient::checkServiceAddress (const juce::String& baseUrl)
{
    // `openRequest` trims the address as well, so the text checked here is the one that gets used.
    const auto url = baseUrl.trim();
    const auto refuse = [&url]
    {
        return juce::Result::fail ("the export service address \"" + clipAnswer (url) + "\" is refused: the access token is only "
                                   "sent over https:// (plain http:// only to this computer, such as http://127.0.0.1)");
    };

    if (! url.contains ("://"))
        return refuse();

    const auto scheme = url.upToFirstOccurrenceOf ("://", false, false).toLowerCase();

    if (scheme == "https")
        return juce::Result::ok();

    if (scheme != "http")
        return refuse();

    // Plain http only to this computer: the host must be a loopback address written plainly,
    // with nothing (user info, escapes, back slashes) that another URL parser might read as
    // a different host.
    const auto authority = url.fromFirstOccurrenceOf ("://", false, false).upToFirstOccurrenceOf ("/", false, false)
                              .upToFirstOccurrenceOf ("?", false, false).upToFirstOccurrenceOf ("#", false, false);

    if (authority.containsAnyOf ("@\\% \t\r\n"))
        return refuse();

    juce::String host;

    // An IPv6 host stands in brackets because it contains colons itself. "[::1]:8080" gives the
    // rest ":8080" and the host "::1".
    if (authority.startsWithChar ('['))
    {
        const auto rest = authority.fromFirstOccurrenceOf ("]", false, false);

        // After the closing bracket only a port may follow, so "[::1]x" is refused, as is a
        // bracket that is never closed.
        if (! authority.containsChar (']') || (rest.isNotEmpty() && ! rest.startsWithChar (':')))
            return refuse();

        host = authority.substring (1).upToFirstOccurrenceOf ("]", false, false);
    }
    else
    {
        // Cuts off the port: "localhost:8080" becomes "localhost". An IPv6 address without
        // brackets, such as "::1", leaves an empty host here and is refused at the end.
        host = authority.upToFirstOccurrenceOf (":", false, false);
    }

    host = host.toLowerCase();

    const auto isLoopbackV4 = [] (const juce::String& text)
    {
        const auto parts = juce::StringArray::fromTokens (text, ".", {});

        // Only the plain dotted form with four parts counts. The same address written as one
        // number or in hexadecimal is not recognised and is refused.
        if (parts.size() != 4 || parts[0] != "127")
            return false;

        for (const auto& part : parts)
            if (part.isEmpty() || part.length() > 3 || ! part.containsOnly ("0123456789") || part.getIntValue() > 255)
                return false;

        return true;
    };

    if (host == "localhost" || host == "::1" || isLoopbackV4 (host))
        return juce::Result::ok();

    return refuse();
}

juce::String ServerExportClient::clipAnswer (const juce::String& answer)
{
    constexpr int maximumLength = 200;
    // Line breaks and tabs are replaced one for one by spaces, which keeps the text on a single
    // line of the report. An answer of 250 characters comes out as its first 200 followed by
    // "...".
    const auto oneLine = answer.trim().replaceCharacters ("\r\n\t", "   ");
    return oneLine.length() > maximumLength ? oneLine.substring (0, maximumLength) + "..." : oneLine;
}

juce::String ServerExportClient::buildJsonBody (const std::vector<std::pair<juce::String, juce::String>>& members)
{
    auto object = std::make_unique<juce::DynamicObject>();

    for (const auto& [key, value] : members)
        object->setProperty (key, value);

    // The var takes over the reference-counted object released here and frees it. `toString`
    // escapes quotes and control characters in the values, so callers pass them raw; the last
    // argument asks for output on one line.
    return juce::JSON::toString (juce::var (object.release()), true);
}

juce::String ServerExportClient::getStatusMessage() const
{
    // The text is copied while the lock is held, as the export thread may replace it at any
    // moment.
    const juce::ScopedLock lock (statusLock);
    return statusMessage;
}

void ServerExportClient::setStatusMessage (const juce::String& text, bool writeToLog)
{
    {
        // The inner scope releases `statusLock` before the log is called, so readers of the
        // message never wait for the log.
        const juce::ScopedLock lock (statusLock);
        statusMessage = text;
    }

    if (writeToLog)
        log (text);
}

void ServerExportClient::log (const juce::String& text)
{
    memoryLog.message (logUnit, text);
}

bool ServerExportClient::shouldStopNow (const std::function<bool()>& shouldStop) const
{
    // Two sources can stop a run: `cancel` or the destructor through the flag, and the caller of
    // `runExport` through its function, which may be empty.
    return cancelRequested.load() || (shouldStop && shouldStop());
}

//==============================================================================
std::unique_ptr<juce::WebInputStream> ServerExportClient::openRequest (const juce::String& path, const juce::String& body)
{
    const auto url = juce::URL (service.baseUrl.trim().trimCharactersAtEnd ("/") + path).withPOSTData (body);
    auto stream = std::make_unique<juce::WebInputStream> (url, true);
    stream->withExtraHeaders ("Authorization: Bearer " + service.token + "\n"
                              + "Content-Type: application/json; charset=utf-8")
           .withConnectionTimeout (service.connectionTimeoutMs)
           // A redirect would carry the request (the unique code, the identity record) to an
           // address the check above never saw, perhaps over plain http.
           .withNumRedirectsToFollow (0);

    const juce::ScopedLock lock (requestLock);

    // Has to be tested under the lock that `cancel` takes after setting the flag; otherwise a
    // request could be registered just after `cancel` had looked for one and run on uncancelled.
    if (cancelRequested)
        return nullptr;

    // A plain pointer for `cancel` and the destructor to reach, while the caller owns the stream.
    // The caller must clear it under `requestLock` before the stream is destroyed.
    activeRequest = stream.get();
    return stream;
}

ServerExportClient::Answer ServerExportClient::post (const juce::String& path, const juce::String& body)
{
    Answer answer;
    auto stream = openRequest (path, body);

    if (stream != nullptr)
    {
        const auto connected = stream->connect (nullptr);
        answer.statusCode = stream->getStatusCode();

        // Any positive status code counts as answered here; whether the request succeeded is
        // decided from the JSON text by the interpret methods.
        if (connected && ! stream->isError() && answer.statusCode > 0)
        {
            juce::MemoryOutputStream bytes;
            bytes.writeFromInputStream (*stream, maximumAnswerBytes);
            answer.answered = true;
            answer.text = answerText (bytes.getData(), bytes.getDataSize());
        }

        // Declared after `stream`, so the pointer is cleared and the lock released before the
        // stream is destroyed, and `cancel` cannot reach a dead stream.
        const juce::ScopedLock lock (requestLock);
        activeRequest = nullptr;
    }

    return answer;
}

ServerExportClient::GenerateResult ServerExportClient::requestGenerate (const ExportRequest& request)
{
    const auto body = buildJsonBody ({ { "PluginName", request.pluginName },
                                       { "CompanyName", request.companyName },
                                       { "UniqueCode", request.uniqueCode },
                                       { "UserId", request.userId },
                                       { "PluginType", request.pluginType },
                                       { "OperatingSystem", request.operatingSystem },
                                       { "VelmoraVersion", programVersion },
                                       { "Vst3Data", request.data } });

    const auto answer = post (generatePath, body);
    // The operating system goes along because the same status word is judged differently for each
    // route.
    return interpretGenerate (answer.answered, answer.statusCode, answer.text, request.operatingSystem);
}

ServerExportClient::StatusResult ServerExportClient::checkStatus (const juce::String& id, const juce::String& pluginName,
                                                                 const juce::String& pluginType, const juce::String& operatingSystem)
{
    const auto answer = post (statusPath, buildJsonBody ({ { "UserId", id },
                                                           { "PluginName", pluginName },
                                                           { "PluginType", pluginType },
                                                           { "OperatingSystem", operatingSystem } }));
    return interpretStatus (answer.answered, answer.statusCode, answer.text);
}

// Returns the server's status code, or -1 when no request was opened or the file could not be
// stored completely. `runExport` turns 0, negative and non-2xx values into separate messages.
int ServerExportClient::downloadResult (const juce::String& id, const juce::String& pluginName, const juce::String& pluginType,
                                        const juce::String& operatingSystem, const juce::File& target)
{
    auto stream = openRequest (resultPath, buildJsonBody ({ { "UserId", id },
                                                            { "PluginName", pluginName },
                                                            { "PluginType", pluginType },
                                                            { "OperatingSystem", operatingSystem } }));
    if (stream == nullptr)
        return -1;

    // Needed on both ways out after the request was registered, before `stream` goes out of scope.
    const auto unregister = [this]
    {
        const juce::ScopedLock lock (requestLock);
        activeRequest = nullptr;
    };

    const auto connected = stream->connect (nullptr);
    const auto statusCode = stream->getStatusCode();

    if (! connected || stream->isError() || statusCode < 200 || statusCode >= 300)
    {
        unregister();
        return statusCode;
    }

    // Negative when the server does not announce a length.
    const auto total = stream->getTotalLength();
    Velmora::FileReplacement::StagedFile temporary (target);
    bool stored = false;

    {
        // Through the descriptor that made the file: its name is never opened again.
        const auto out = temporary.createOutputStream();
        stored = temporary.getStatus().wasOk() && out != nullptr;
        juce::HeapBlock<char> buffer (65536);
        juce::int64 received = 0;

        while (stored && ! stream->isExhausted() && ! cancelRequested)
        {
            // Reads at most 65536 bytes at a time, so the cancel flag is looked at again after
            // every chunk.
            const auto read = stream->read (buffer, 65536);

            if (read < 0 || stream->isError())
            {
                stored = false;
                break;
            }

            // Reading nothing ends the loop without an error; the comparison with the announced
            // length below then decides whether the file is complete.
            if (read == 0)
                break;

            stored = out->write (buffer, (size_t) read);
            received += read;

            // With 1048576 bytes announced, four full chunks (262144 bytes) give 0.25. Without an
            // announced length the bar stays where it is.
            if (total > 0)
                progress = juce::jlimit (0.0, 1.0, (double) received / (double) total);
        }

        // Catches a connection that closed early: 983040 bytes received out of 1048576 is not
        // stored. With no announced length there is nothing to compare and the received bytes are
        // accepted.
        stored = stored && ! cancelRequested && (total < 0 || received == total);
    }

    unregister();

    // The output stream was closed by the end of the scope above, before the commit. An incomplete
    // file never gets as far as `commit`, because the first test already fails.
    if (! stored || temporary.commit().failed())
        return -1;

    return statusCode;
}

//==============================================================================
void ServerExportClient::startExport (const juce::File& resultFile, const juce::String& pluginName, const juce::String& companyName,
                                      const juce::String& uniqueCode, const juce::String& pluginType,
                                      const juce::String& operatingSystem, const juce::String& data)
{
    const auto current = state.load();

    // A start during a running export is ignored without a message.
    if (current != idle && current != finished)
        return;

    // The state becomes finished slightly before the thread ends, so the state alone does not show
    // that the worker can be replaced.
    if (worker != nullptr && worker->isThreadRunning())
        return;

    worker = nullptr;
    cancelRequested = false;
    // Filled by position: here the operating system comes before the plug-in type, the reverse of
    // this method's parameters. All are strings, so the compiler would not notice a swap.
    const ExportRequest request { userId, pluginName, companyName, uniqueCode, operatingSystem, pluginType, data };

    // The file and the request are captured by value because the caller's references may be gone
    // when the thread runs. `this` stays valid because the destructor joins the worker.
    worker = std::make_unique<Worker> ([this, resultFile, request] (Worker& thread)
    {
        runExport (resultFile, request, [&thread] { return thread.threadShouldExit(); });
    });

    worker->startThread();
}

bool ServerExportClient::finish (bool ok, const juce::String& message)
{
    // A cancelled run reports no result and leaves the state alone; `cancel` sets it to idle
    // itself.
    if (cancelRequested)
        return false;

    // The message and its report line come first: whoever sees the finished state reads them.
    setStatusMessage (message);
    // Set before the state for the same reason as the message: a reader that sees finished must
    // find this run's outcome.
    success = ok;
    state = finished;
    return ok;
}

bool ServerExportClient::runExport (const juce::File& resultFile, const ExportRequest& request,
                                    const std::function<bool()>& shouldStop)
{
    // The requests and the waits between polls block, which would freeze the user interface on the
    // message thread.
    jassert (! juce::MessageManager::existsAndIsCurrentThread());

    {
        auto current = state.load();

        // Takes a finished client back to idle, so that the previous result is not mistaken for
        // this run's. The exchange fails, and the run is refused, if another thread changed the
        // state since it was loaded.
        if ((current != idle && current != finished) || ! state.compare_exchange_strong (current, idle))
            return false;
    }

    cancelRequested = false;
    // A signal left over from an earlier `cancel` would otherwise end the first wait at once.
    wakeUp.reset();
    success = false;
    progress = 0.0;
    const auto startTime = juce::Time::getMillisecondCounterHiRes();

    setStatusMessage ("Export request sent to server");
    log ("Export user ID is: " + userId);

    const auto stopped = [this]
    {
        state = idle;
        return false;
    };

    if (! service.isConfigured())
        return finish (false, "Export failed: no export web service address is configured");

    // Nothing, not even the generate request, goes to an address the token must not reach.
    if (const auto address = checkServiceAddress (service.baseUrl); address.failed())
        return finish (false, "Export failed: " + address.getErrorMessage());

    const auto generated = requestGenerate (request);

    // Asked before the answer is judged: a cancelled request looks like a lost connection and
    // would be reported as a failed export.
    if (shouldStopNow (shouldStop))
        return stopped();

    if (! generated.success)
        return finish (false, "Export failed: " + generated.message);

    // The Windows route ends with the generate answer; polling and downloading belong to the other
    // route.
    if (request.operatingSystem == "windows")
        return finish (true, "Export finished successfully");

    state = waitingForServer;
    setStatusMessage ("Waiting for server export");

    for (;;)
    {
        // Waits before the first check too, since the export was only just accepted. The signal
        // from `cancel` ends the wait early.
        wakeUp.wait (service.statusPollMs);

        if (shouldStopNow (shouldStop))
            return stopped();

        const auto status = checkStatus (request.userId, request.pluginName, request.pluginType, request.operatingSystem);

        if (shouldStopNow (shouldStop))
            return stopped();

        if (status.status == StatusResult::ready)
            break;

        if (status.status == StatusResult::failed)
            return finish (false, "Export failed: " + status.message);

        // An estimate from elapsed time, not a report from the server. 30 seconds after the start
        // it shows 30000 / 120000 = 0.25, and from two minutes on it stays at 1.0 while polling
        // continues.
        progress = juce::jlimit (0.0, 1.0, (juce::Time::getMillisecondCounterHiRes() - startTime) / waitingFillMs);
    }

    // The same bar now starts again for the download, where it counts bytes.
    progress = 0.0;
    state = downloading;
    setStatusMessage ("Downloading started");
    log ("Donwload path: " + resultFile.getFullPathName());

    const auto statusCode = downloadResult (request.userId, request.pluginName, request.pluginType,
                                            request.operatingSystem, resultFile);

    if (shouldStopNow (shouldStop))
        return stopped();

    // Zero means that no HTTP status was obtained at all, so there is no code worth showing.
    if (statusCode == 0)
    {
        progress = 0.0;
        return finish (false, "Download failed");
    }

    if (statusCode < 0)
    {
        progress = 0.0;
        return finish (false, "Download failed: the result could not be stored in " + resultFile.getFullPathName());
    }

    if (statusCode < 200 || statusCode >= 300)
        return finish (false, "Download failed with status: " + juce::String (statusCode));

    // Fills the bar even when the length was unknown and it never moved during the download.
    progress = 1.0;
    return finish (true, "Downloading finished");
}

void ServerExportClient::cancel()
{
    // Flag first, then the signal and the request: the export thread may be waiting between polls
    // or blocked in a transfer, and whichever it is, it must find the flag set once it wakes.
    cancelRequested = true;
    wakeUp.signal();

    {
        const juce::ScopedLock lock (requestLock);

        if (activeRequest != nullptr)
            activeRequest->cancel();
    }

    if (worker != nullptr)
        worker->stopThread (-1);

    // Set after the worker has ended, so its last steps cannot overwrite it and `startExport`
    // accepts a new export.
    state = idle;
    log ("Export cancelled");
}
