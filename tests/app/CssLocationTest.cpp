/*
 * Checks DefaultCssPath, which takes the program's path and a configuration folder and returns the
 * style sheet path the window should use. Each case builds a small install tree in its own
 * temporary directory: a prefix with bin and share folders plus a user configuration folder. It
 * then calls the function once and checks the returned path and the chosen file's content
 * afterwards. For an installed layout it also checks that nothing new appears in the program's own
 * folder.
 */
#include "app/CssLocation.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

using velloran::app::DefaultCssPath;

// Creates missing parent folders first, so a case can place a file anywhere under the temporary
// root. On a failed open, ASSERT_TRUE ends only this helper; the test body goes on.
void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// An unopenable file reads as the marker "<missing>", so a content check on an absent file fails
// with a readable value.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(CssLocation, ChoosesTheFileBesideTheProgramOrTheUsersCopyOfTheShippedOne) {
    struct Case {
        const char* name;
        bool shipped;        // PREFIX/share/velloran/velloran.css exists
        bool besideExists;   // PREFIX/bin/velloran.css exists
        bool userHasOwn;     // CONFIG/velloran.css exists
        const char* chosen;  // "beside" or "config"
        QByteArray content;  // of the chosen file afterwards ("" when not created)
    };
    // The first case has no shipped copy and nothing beside the program, and still expects the
    // path beside it. Its empty content means that file must not be created.
    const Case cases[] = {
        {"build tree: beside the program", false, false, false, "beside", ""},
        {"an existing file beside the program wins", true, true, false, "beside", "beside"},
        {"installed: the shipped CSS is copied for the user", true, false, false, "config",
         "shipped"},
        {"installed: the user's own CSS is kept", true, false, true, "config", "own"},
    };
    // Each case gets its own QTemporaryDir, so no file from one case can change the choice in the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QString program = root.filePath("usr/bin/velloran");
        const QString beside = root.filePath("usr/bin/velloran.css");
        const QString config = root.filePath("home/.config/Velloran");
        // The program file is written empty. Only its location matters, because the beside path
        // and the share path are both found from it.
        Write(program, "");
        if (c.shipped) Write(root.filePath("usr/share/velloran/velloran.css"), "shipped");
        if (c.besideExists) Write(beside, "beside");
        if (c.userHasOwn) Write(config + "/velloran.css", "own");

        const QString path = DefaultCssPath(program, config);

        const QString expected = QString(c.chosen) == "beside" ? beside : config + "/velloran.css";
        EXPECT_EQ(path.toStdString(), expected.toStdString());
        // An empty expected content stands for "not created".
        if (c.content.isEmpty()) {
            EXPECT_FALSE(QFile::exists(path));
        } else {
            EXPECT_EQ(Read(path).toStdString(), c.content.toStdString());
        }
        // An installed program's folder stays as the package left it.
        if (c.shipped && !c.besideExists) {
            EXPECT_FALSE(QFile::exists(beside));
        }
    }
}

}  // namespace
