// SPDX-License-Identifier: GPL-3.0-or-later
// The local stand-in for the export web service: a small HTTP server on 127.0.0.1 that a
// test starts and that ends by itself after its lifetime (or when the fixture goes).
#pragma once

#include "export/ServerExportClient.h"
#include "Support/MessagePump.h"
#include "Support/SanitizerSlowdown.h"
#include "Support/TestEnvironment.h"

#include <juce_events/juce_events.h>

namespace Velmora::Testing
{
    /** How many times longer an export takes here: a sanitized build runs slower and its plug-in
        templates, which every export zips, are some thirty times the size. */
    inline int exportTimeScale() { return sanitizerSlowdown() > 1.0 ? 10 : 1; }

    class ExportServiceFixture
    {
    public:
        /** A made-up bearer token of 60 letters and digits. */
        static constexpr const char* token = "Tq7Zk2Lm9Pw4Rx8Vb3Nc6Hd1Jf5Gs0Ay7Ue2Io9Kq4Wr8Et3Yu6Pz1Xc5Vn0M";

        explicit ExportServiceFixture (const juce::File& folder, int lifetimeSeconds = 60)
            : resultBytes (makeResultBytes()),
              resultFile (folder.getChildFile ("service-result.bin")),
              requestsFile (folder.getChildFile ("service-requests.txt")),
              violationsFile (folder.getChildFile ("service-violations.txt"))
        {
            resultFile.replaceWithData (resultBytes.getData(), resultBytes.getSize());

            const juce::StringArray command { "python3", getTestDataFolder().getChildFile ("export_service_fixture.py").getFullPathName(),
                                              "--token", token, "--result", resultFile.getFullPathName(),
                                              "--requests", requestsFile.getFullPathName(),
                                              "--violations", violationsFile.getFullPathName(),
                                              "--lifetime", juce::String (lifetimeSeconds * exportTimeScale()) };

            if (! process.start (command, juce::ChildProcess::wantStdOut))
                return;

            // The server prints its port once it listens; reading blocks until then.
            juce::String line;
            char c = 0;

            while (! line.endsWithChar ('\n') && process.readProcessOutput (&c, 1) == 1)
                line += juce::String::charToString ((juce::juce_wchar) (unsigned char) c);

            port = line.trim().getIntValue();
        }

        ~ExportServiceFixture() { process.kill(); }

        bool isRunning() const noexcept { return port > 0; }

        ServerExportClient::Service getService (int statusPollMs = 20) const
        {
            ServerExportClient::Service service;
            service.baseUrl = "http://127.0.0.1:" + juce::String (port);
            service.token = token;
            service.statusPollMs = statusPollMs;
            return service;
        }

        /** Every request so far: path, a space and the body. */
        juce::StringArray getRequests() const
        {
            juce::StringArray lines;
            lines.addLines (requestsFile.loadFileAsString());
            lines.removeEmptyStrings();
            return lines;
        }

        /** What the server found wrong with a request, empty when all were right. */
        juce::String getViolations() const { return violationsFile.loadFileAsString(); }

        const juce::MemoryBlock& getResultBytes() const noexcept { return resultBytes; }

    private:
        static juce::MemoryBlock makeResultBytes()
        {
            juce::MemoryBlock bytes (300000);
            juce::Random random (23);

            for (size_t i = 0; i < bytes.getSize(); ++i)
                bytes[i] = (char) random.nextInt (256);

            return bytes;
        }

        juce::MemoryBlock resultBytes;
        juce::File resultFile, requestsFile, violationsFile;
        juce::ChildProcess process;
        int port = 0;
    };

    /** Runs the message loop until `condition` holds or `timeoutMs` has passed. */
    inline bool pumpUntilWithin (const std::function<bool()>& condition, int timeoutMs = 30000)
    {
        return pumpMessagesUntil (condition, timeoutMs);
    }
}
