// SPDX-License-Identifier: LGPL-2.1-or-later
#include "EngineTestSupport.h"
#include "LocalHttpServer.h"
#include "impl/DirectoryService.h"

#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace EngineTest;
using OSGK::Impl::DirectoryService;

namespace {

// Each test works under a fresh temporary root, which TearDown deletes with everything inside it.
class ProfileDirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // XXXXXX is replaced to make a unique directory name.
        gchar* made = g_dir_make_tmp("osgk-profile-XXXXXX", nullptr);
        root = made;
        g_free(made);
    }
    void TearDown() override
    {
        GFile* file = g_file_new_for_path(root.c_str());
        RemoveTree(file);
        g_object_unref(file);
    }

    // Deletion is depth first: children before the node itself. Symlinks are not followed, so a
    // link is removed as itself and its target is left alone. When the node cannot be enumerated,
    // as with a plain file, it is simply deleted.
    static void RemoveTree(GFile* file)
    {
        GFileEnumerator* children =
            g_file_enumerate_children(file, G_FILE_ATTRIBUTE_STANDARD_NAME, G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS,
                                      nullptr, nullptr);
        if (children) {
            GFileInfo* info;
            while ((info = g_file_enumerator_next_file(children, nullptr, nullptr))) {
                GFile* child = g_file_get_child(file, g_file_info_get_name(info));
                RemoveTree(child);
                g_object_unref(child);
                g_object_unref(info);
            }
            g_object_unref(children);
        }
        g_file_delete(file, nullptr, nullptr);
    }

    // The status is ignored, so a key with no directory answers "".
    static std::string Answer(const DirectoryService& service, const char* key)
    {
        std::string directory;
        service.GetFile(key, nullptr, &directory);
        return directory;
    }

    // This answers only the permission bits, such as 0700, or -1 when the path cannot be stat'ed.
    static int Mode(const std::string& path)
    {
        struct stat info = {};
        if (stat(path.c_str(), &info) != 0)
            return -1;
        return info.st_mode & 0777;
    }

    std::string root;
};

TEST_F(ProfileDirectoriesTest, ProfileKeysAnswerTheirDirectoriesAndFallBackToTheProfile)
{
    DirectoryService service;
    // Before any profile directory is set, every profile key answers not available and gives no
    // path.
    for (const char* key : {"ProfD", "ProfDS", "ProfLD", "ProfLDS", "ComsD"}) {
        std::string directory;
        EXPECT_EQ(OSGK_ERROR_NOT_AVAILABLE, service.GetFile(key, nullptr, &directory)) << key;
    }
    // The trailing slash is dropped. ProfLDS has no directory of its own, so it falls back to the
    // profile.
    service.SetProfileDirectory((root + "/profile/").c_str());
    EXPECT_EQ(root + "/profile", Answer(service, "ProfD"));
    EXPECT_EQ(root + "/profile", Answer(service, "ProfLDS"));
    bool persistent = false;
    std::string directory;
    EXPECT_EQ(OSGK_OK, service.GetFile("ProfDS", &persistent, &directory));
    EXPECT_TRUE(persistent);
    // A null pointer for the output path is refused rather than written through.
    EXPECT_EQ(OSGK_ERROR_NULL_POINTER, service.GetFile("ProfD", nullptr, nullptr));

    // "./cache/.." is folded away, giving root/local, although neither cache nor local exists.
    service.SetLocalProfileDirectory((root + "/./cache/../local").c_str());
    EXPECT_EQ(root + "/local", Answer(service, "ProfLD"));
    EXPECT_EQ(root + "/profile", Answer(service, "ProfD"));
    // Clearing the local directory with null makes ProfLD fall back to the profile again.
    service.SetLocalProfileDirectory(nullptr);
    EXPECT_EQ(root + "/profile", Answer(service, "ProfLD"));
}

TEST_F(ProfileDirectoriesTest, PathsAreStoredCanonical)
{
    ASSERT_EQ(0, g_mkdir((root + "/real").c_str(), 0700));
    ASSERT_EQ(0, symlink((root + "/real").c_str(), (root + "/link").c_str()));
    DirectoryService service;
    // link/../link resolves through the symlink to root/real. link/new resolves the existing link
    // and keeps the missing last part, giving root/real/new.
    service.SetProfileDirectory((root + "/link/../link").c_str());
    EXPECT_EQ(root + "/real", Answer(service, "ProfD"));
    service.SetProfileDirectory((root + "/link/new").c_str());
    EXPECT_EQ(root + "/real/new", Answer(service, "ProfD"));
    service.AddComponentsPath((root + "/link").c_str());
    EXPECT_EQ(std::vector<std::string>{root + "/real"}, service.ComponentsPaths());
}

TEST_F(ProfileDirectoriesTest, StartingTheEngineMakesBothProfileDirectoriesOwnerOnly)
{
    QuietMediaOutput();
    std::string profile = root + "/deep/profile";
    std::string local = root + "/local";
    OSGK::EmbeddingOptions options;
    // profile lies two levels below root, so the engine must create its parent as well as the
    // directory itself.
    options.SetProfileDir(profile.c_str(), local.c_str());
    OSGK::Embedding embedding(options);
    ASSERT_NE(nullptr, embedding.GetObject());
    EXPECT_EQ(0700, Mode(profile));
    EXPECT_EQ(0700, Mode(local));
}

TEST_F(ProfileDirectoriesTest, ACookieOutlivesTheRunThatSetItWithTheSameProfile)
{
    LocalHttpServer server;
    server.Route("/cookies.html", {200, "text/html", "<html><body>cookies</body></html>"});
    std::string profile = root + "/profile";

    // Each call starts the engine in a separate process on the same profile. The first call sets
    // the cookie, and the second only reads it, so the cookie must have been kept on disk.
    auto run = [&](const char* extra) {
        GError* error = nullptr;
        std::string url = server.Url("/cookies.html");
        // The argument list ends at the first null. When extra is nullptr, the child gets only
        // PROFILE and URL.
        GSubprocess* child = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_PIPE, &error, ENGINE_PROFILE_RUN,
                                              profile.c_str(), url.c_str(), extra, nullptr);
        EXPECT_NE(nullptr, child);
        if (!child)
            return std::string();
        bool done = false;
        std::string output;
        struct Outcome {
            bool* done;
            std::string* output;
        } outcome{&done, &output};
        // Reading the output asynchronously lets WaitFor keep turning the main loop. The callback
        // copies the output and then sets done.
        g_subprocess_communicate_utf8_async(
            child, nullptr, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* outcome = static_cast<Outcome*>(data);
                gchar* out = nullptr;
                g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &out, nullptr, nullptr);
                *outcome->output = out ? out : "";
                g_free(out);
                *outcome->done = true;
            },
            &outcome);
        // A 60 s deadline, longer than the default, because each child starts a whole engine.
        EXPECT_TRUE(WaitFor([&] { return done; }, 60000));
        g_object_unref(child);
        return output;
    };

    EXPECT_EQ("kept=yes\n", run("set"));
    // The first run has already made the profile directory owner-only before the second run uses
    // it.
    EXPECT_EQ(0700, Mode(profile));
    EXPECT_EQ("kept=yes\n", run(nullptr));
}

} // namespace
