// What a VST3 host sees of the built module before it creates anything: the
// exported entry points and the class factory.
#include <pluginterfaces/base/ipluginbase.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <string>

namespace
{
using Steinberg::IPluginFactory;
using Steinberg::IPluginFactory2;

class Vst3ModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        handle = dlopen (VESPERIN_VST3_BINARY, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE (handle, nullptr) << dlerror();

        moduleEntry = reinterpret_cast<bool (*) (void*)> (dlsym (handle, "ModuleEntry"));
        moduleExit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit"));
        auto getFactory = reinterpret_cast<IPluginFactory* (*) ()> (dlsym (handle, "GetPluginFactory"));
        ASSERT_NE (moduleEntry, nullptr);
        ASSERT_NE (moduleExit, nullptr);
        ASSERT_NE (getFactory, nullptr);

        ASSERT_TRUE (moduleEntry (handle));
        entered = true;
        factory = getFactory();
        ASSERT_NE (factory, nullptr);
    }

    void TearDown() override
    {
        if (factory != nullptr)
            factory->release();
        if (entered)
        {
            EXPECT_TRUE (moduleExit());
        }
        if (handle != nullptr)
            dlclose (handle);
    }

    void* handle = nullptr;
    bool (*moduleEntry) (void*) = nullptr;
    bool (*moduleExit)() = nullptr;
    bool entered = false;
    IPluginFactory* factory = nullptr;
};
} // namespace

TEST_F (Vst3ModuleTest, ExportsTheLinuxEntryPoints)
{
    // Linux modules export ModuleEntry/ModuleExit where Windows ones export InitDll/ExitDll.
    EXPECT_EQ (dlsym (handle, "InitDll"), nullptr);
    EXPECT_EQ (dlsym (handle, "ExitDll"), nullptr);
    // Nothing of our own code leaks out of the module.
    EXPECT_EQ (dlsym (handle, "createPluginFilter"), nullptr);
    EXPECT_EQ (dlsym (handle, "reverb_engine_create"), nullptr);
}

TEST_F (Vst3ModuleTest, FactoryDescribesTwoVesperinClasses)
{
    Steinberg::PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_STREQ (info.vendor, "Tarnwick");

    ASSERT_EQ (factory->countClasses(), 2);

    IPluginFactory2* factory2 = nullptr;
    ASSERT_EQ (factory->queryInterface (Steinberg::IPluginFactory2_iid, reinterpret_cast<void**> (&factory2)), Steinberg::kResultOk);
    ASSERT_NE (factory2, nullptr);

    const char* expectedCategories[] = { "Audio Module Class", "Component Controller Class" };
    for (Steinberg::int32 i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        Steinberg::PClassInfo2 classInfo {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &classInfo), Steinberg::kResultOk);
        EXPECT_STREQ (classInfo.name, "Vesperin");
        EXPECT_STREQ (classInfo.category, expectedCategories[i]);
        EXPECT_STREQ (classInfo.vendor, "Tarnwick");
        EXPECT_STREQ (classInfo.version, "0.1.2");
        // Debian's JUCE bundles VST3 SDK 3.7.x.
        EXPECT_EQ (std::string (classInfo.sdkVersion).rfind ("VST 3.7", 0), 0u) << classInfo.sdkVersion;
        if (i == 0)
        {
            EXPECT_STREQ (classInfo.subCategories, "Fx|Reverb");
        }

        // The manufacturer and plug-in codes fill the last eight bytes of the class ID.
        EXPECT_EQ (std::memcmp (classInfo.cid + 8, "TrnwVspn", 8), 0);
    }
    factory2->release();
}
