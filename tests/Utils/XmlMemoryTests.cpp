// SPDX-License-Identifier: GPL-3.0-or-later
#include "Parameters/ProjectFile.h"
#include "Utils/FileSizeLimits.h"
#include "Utils/SafeXml.h"
#include "Utils/SafeXmlWriter.h"

#include "Support/AllocationCounter.h"
#include "Support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace XmlMemoryTests
{
using namespace Velmora::Testing;

namespace
{
    /** A figure of /proc/self/status in bytes ("VmHWM", "VmRSS"); 0 where there is none. */
    double statusBytes (const std::string& field)
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind (field + ":", 0) == 0)
                return std::atof (line.c_str() + field.size() + 1) * 1024.0;

        return 0.0;
    }

    /** How far the process's peak resident size rose above its size before `work`. */
    double peakGrowthOf (const std::function<void()>& work)
    {
        // The peak set back to the present size (Linux 4.0 and later).
        std::ofstream ("/proc/self/clear_refs") << "5";
        const auto before = statusBytes ("VmRSS");
        work();
        return statusBytes ("VmHWM") - before;
    }

    /** A project-like tree carrying `megabytes` of pictures as Base64 text, as a large design does. */
    juce::ValueTree treeWithPictures (int megabytes)
    {
        juce::ValueTree project ("VELMORA_STATE"), images ("IMAGES");
        project.appendChild (juce::ValueTree ("INSTRUMENT"), nullptr);
        juce::Random random (3);

        for (int i = 0; i < megabytes / 4; ++i)
        {
            juce::MemoryBlock bytes (3 * 1024 * 1024);
            random.fillBitsRandomly (bytes.getData(), bytes.getSize());
            juce::ValueTree image ("IMAGE");
            image.setProperty ("name", "image" + juce::String (i), nullptr);
            image.setProperty ("data", bytes.toBase64Encoding(), nullptr);
            images.appendChild (image, nullptr);
        }

        project.appendChild (images, nullptr);
        return project;
    }
}

// Opening a large project held its file's bytes, the parser's copy of them and the tree built
// of them at once (three times its size), and saving one held the text, the parser's copy of it
// and a second tree read back from it (three times its size beside the project). Opening lets
// the bytes go once the parser has its copy, and the save's read-back builds nothing: each
// takes at most about twice the file's size beside what is there already.
TEST (XmlMemory, OpeningOrSavingALargeProjectTakesAtMostAboutTwiceItsSize)
{
    if (! ScopedFailingAllocations::isAvailable())
        GTEST_SKIP() << "a sanitizer build keeps memory of its own";

    if (statusBytes ("VmHWM") <= 0.0)
        GTEST_SKIP() << "the system tells no peak resident size";

    const TempFolder folder;
    const auto file = folder / "Large.vlmra", copy = folder / "Copy.vlmra";
    juce::ValueTree tree = treeWithPictures (64);
    ASSERT_TRUE (SafeXml::writeTree (tree, file, Velmora::FileSizeLimits::projectFiles).wasOk());
    const auto size = (double) file.getSize();

    struct Case
    {
        const char* label;
        std::function<void()> work;
    };

    juce::ValueTree read, loaded;
    const Case cases[] {
        { "opening (the XML reader)", [&] { read = SafeXml::readTree (file); } },
        { "opening (the project reader)", [&] { loaded = ProjectFile::load (file).tree; } },
        { "saving", [&] { EXPECT_TRUE (SafeXml::writeTree (tree, copy, Velmora::FileSizeLimits::projectFiles).wasOk()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto growth = peakGrowthOf (c.work);
        EXPECT_LT (growth / size, 2.5) << "the peak rose by " << growth / size << " times the file's size";
    }

    for (const auto& opened : { read, loaded })
    {
        ASSERT_TRUE (opened.isValid());
        EXPECT_TRUE (opened.isEquivalentTo (tree));
    }
}
}
