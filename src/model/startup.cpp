#include "startup.h"

#include "projectfile.h"
#include "projectops.h"

#include "lang/codepage.h"
#include "lang/genformfun.h"
#include "lang/inifile.h"
#include "lang/ownlabels.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace quorlin {
namespace {

QString GammaText(const QString& raw) {
    bool ok = false;
    const double v = raw.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return QStringLiteral("1");
    return QString::number(v, 'g', 15);
}

void ResetCursor(TSelectionCursor& c) {
    c.SelKind = SelNothing;
    c.CurGroup = c.CurScreen = c.CurPage = c.CurArea = c.CurItem = c.CurClock = -1;
    c.CurSplit = -1;
    c.PrevSel.fill(-1);
}

// The screen tree selects the first group once it is filled; the page tree then
// picks the group's first page.
void SelectFirstGroup(Session& s) {
    ResetCursor(s.cursor);
    if (s.project.groups.isEmpty())
        return;
    s.cursor.SelKind = SelGroup;
    s.cursor.CurGroup = 0;
    if (s.project.groups[0].PageCount() > 0)
        s.cursor.CurPage = 0;
}

} // namespace

StartupSettings ReadSettings(const QString& settingsFile, QString* projectFile) {
    IniDocument ini(CodePage::Gbk);
    ini.Load(settingsFile);
    StartupSettings st;
    if (projectFile)
        *projectFile = ini.Value(QStringLiteral("Save"), QStringLiteral("Default"));
    // Every number is bounded here, where it enters, so that no later use can
    // overflow or loop over a damaged count.
    st.LanID = DigitsToInt(
        ini.Value(QStringLiteral("Save"), QStringLiteral("LanID"), QStringLiteral("255")), 255);
    if (st.LanID < 0 || st.LanID > kLanguageChoose)
        st.LanID = kLanguageChoose;
    st.Gamma =
        GammaText(ini.Value(QStringLiteral("Save"), QStringLiteral("Gamma"), QStringLiteral("1")));
    st.ColorSetValue =
        std::clamp(DigitsToInt(ini.Value(QStringLiteral("Setting"), QStringLiteral("ColorSetValue"),
                                         QStringLiteral("64")),
                               64),
                   0, 254);
    st.LanCount =
        std::clamp(DigitsToInt(ini.Value(QStringLiteral("Setting"), QStringLiteral("LanCount"),
                                         QStringLiteral("0"))),
                   0, kMaxLanguages);
    st.ComWaitTime =
        std::clamp(DigitsToInt(ini.Value(QStringLiteral("Setting"), QStringLiteral("ComWaitTime"),
                                         QStringLiteral("2000")),
                               2000),
                   0, kMaxWaitTime);
    st.UdpWaitTime =
        std::clamp(DigitsToInt(ini.Value(QStringLiteral("Setting"), QStringLiteral("UdpWaitTime"),
                                         QStringLiteral("2000")),
                               2000),
                   0, kMaxWaitTime);
    for (int i = 1; i <= st.LanCount; ++i)
        st.LanStr.append(ini.Value(QStringLiteral("Setting"), QStringLiteral("LanStr%1").arg(i)));
    return st;
}

void InitSettings(Session& s, int oemCodePage) {
    QString projectFile;
    s.settings = ReadSettings(s.paths.SettingsFile(), &projectFile);
    s.ProjectFile = projectFile.isEmpty() ? s.paths.DefaultProjectFile() : projectFile;
    s.Modified = false;
    s.cursor.CurScreen = -1;
    s.cursor.CurPage = -1;
    s.cursor.PrevSel.fill(-1);
    const int oem = oemCodePage ? oemCodePage : SystemOemCodePage();
    s.Language = StartLanguage(s.settings.LanID, s.settings.LanCount, oem);
    LoadLanguage(s.labels, s.paths.dataFolder, s.Language);
}

namespace {
// True when the file holds exactly `project` as the writer would write it:
// nothing was skipped, lowered or left unknown by the reader.
bool FileHoldsExactly(const QString& path, const TProject& project) {
    const QByteArray image = SerializeProject(project);
    QFile f(path);
    return f.open(QIODevice::ReadOnly) && f.read(image.size() + 1) == image;
}
} // namespace

bool LoadProject(Session& s, FileDialogs& dialogs) {
    if (!QFileInfo::exists(s.ProjectFile)) {
        // Not an error: the first save writes the file under this name.
        s.project.groups.clear();
        s.project.unknownXml.clear();
        ResetCursor(s.cursor);
        s.StoredImage.clear();
        s.StoredLossless = false;
        s.ReadLosses.clear();
        s.StoredStamp = FileStamp::Of(s.ProjectFile);
        return true;
    }
    // Taken before reading: a change while the file is read counts as a change.
    const FileStamp stamp = FileStamp::Of(s.ProjectFile);
    ProjectReadResult r = ReadProjectFile(s.ProjectFile, s.Language);
    if (!r.ok) {
        dialogs.ShowMessage(r.error);
        return false;
    }
    const bool lossless = r.warnings.isEmpty() && FileHoldsExactly(s.ProjectFile, r.project);
    s.project.groups = std::move(r.project.groups);
    s.project.unknownXml = std::move(r.project.unknownXml);
    if (r.hasCardTypes)
        s.project.cards = r.project.cards;
    InitCardTypes(s.project.cards, s.labels);
    SelectFirstGroup(s);
    s.StoredImage = SerializeProject(s.project);
    s.StoredLossless = lossless;
    s.ReadLosses = r.losses;
    s.StoredStamp = stamp;
    if (!r.warnings.isEmpty())
        dialogs.ShowMessage(r.warnings.join(QLatin1Char('\n')));
    return true;
}

void Startup(Session& s, FileDialogs& dialogs, int oemCodePage) {
    ResetCursor(s.cursor);
    InitSettings(s, oemCodePage);
    if (s.ProjectFile != s.paths.DefaultProjectFile() && !QFileInfo::exists(s.ProjectFile)) {
        // The remembered project is not there (a stick not plugged in, a share
        // not mounted): start untitled, so that closing never puts an empty
        // project in its place once it is back.
        s.project.groups.clear();
        s.project.unknownXml.clear();
        ResetCursor(s.cursor);
        s.ProjectFile.clear();
        s.StoredStamp = {};
        return;
    }
    if (!LoadProject(s, dialogs)) {
        // Start empty and unnamed so that closing never overwrites the damaged file.
        s.project.groups.clear();
        s.project.unknownXml.clear();
        ResetCursor(s.cursor);
        s.ProjectFile.clear();
    }
}

QString WithProjectExtension(const QString& name) {
    if (name.right(4).compare(QLatin1String(".qn3"), Qt::CaseInsensitive) == 0)
        return name;
    return name + QStringLiteral(".qn3");
}

void RememberProjectFile(const Session& s) {
    WriteProfileString(s.paths.SettingsFile(), CodePage::Gbk, QStringLiteral("Save"),
                       QStringLiteral("Default"), s.ProjectFile);
}

bool ChangedOnDisk(const Session& s) {
    // A file named by Save As was confirmed by its dialog; only the file the
    // project was read from or last written to is compared.
    return !s.ProjectFile.isEmpty() && s.StoredStamp.path == s.ProjectFile &&
           !(FileStamp::Of(s.ProjectFile) == s.StoredStamp);
}

QString RewriteRefusal(const Session& s) {
    if (ChangedOnDisk(s))
        return OwnLabel(s.Language, "guard.changedOnDisk").arg(s.ProjectFile);
    if (!s.ReadLosses.isEmpty() && s.StoredStamp.path == s.ProjectFile)
        return OwnLabel(s.Language, "guard.wouldLose")
            .arg(s.ProjectFile, s.ReadLosses.join(QLatin1Char('\n')));
    return {};
}

namespace {
// Writes to ProjectFile; on failure the message is shown and Modified stays
// set, so that the changes are not silently taken for saved. A file that
// changed on disk, or whose contents the reader could not all keep, is
// overwritten only when the operator says so.
bool WriteToProjectFile(Session& s, FileDialogs& dialogs) {
    const QString refusal = RewriteRefusal(s);
    if (!refusal.isEmpty() &&
        !dialogs.AskYesNo(s.labels.Text(Lan::LanShowMessageStr0, 4),
                          refusal + QLatin1Char('\n') + OwnLabel(s.Language, "guard.overwrite")))
        return false;
    QString error;
    if (!WriteProjectFile(s.project, s.ProjectFile, &error, s.Language)) {
        dialogs.ShowMessage(error);
        return false;
    }
    s.Modified = false;
    s.StoredImage = SerializeProject(s.project);
    s.StoredLossless = true;
    s.ReadLosses.clear();
    s.StoredStamp = FileStamp::Of(s.ProjectFile);
    return true;
}
} // namespace

bool SavePrompt(Session& s, FileDialogs& dialogs) {
    if (!s.Modified)
        return true;
    switch (dialogs.AskSaveChanges(s.labels.Text(Lan::LanShowMessageStr0, 4),
                                   s.labels.Text(Lan::LanShowMessageStr0, 3))) {
    case FileDialogs::SaveChoice::Discard:
        return true;
    case FileDialogs::SaveChoice::Cancel:
        return false;
    case FileDialogs::SaveChoice::Save:
        break;
    }
    // A save that does not happen (no name chosen, the file not written)
    // leaves the work where it is.
    const QString name = dialogs.SaveFileName(s.ProjectFile);
    if (name.isEmpty())
        return false;
    const QString previous = s.ProjectFile;
    s.ProjectFile = WithProjectExtension(name);
    if (!WriteToProjectFile(s, dialogs)) {
        s.ProjectFile = previous;
        return false;
    }
    RememberProjectFile(s);
    return true;
}

bool NewProject(Session& s, FileDialogs& dialogs) {
    if (!SavePrompt(s, dialogs))
        return false;
    s.project.groups.clear();
    s.project.unknownXml.clear();
    ResetCursor(s.cursor);
    InitSettings(s);
    s.ProjectFile.clear();
    return true;
}

bool OpenProject(Session& s, FileDialogs& dialogs) {
    if (!SavePrompt(s, dialogs))
        return false;
    const QString name = dialogs.OpenFileName(s.ProjectFile);
    if (name.isEmpty())
        return false;
    const QString previous = s.ProjectFile;
    s.ProjectFile = name;
    if (!LoadProject(s, dialogs)) {
        s.ProjectFile = previous;
        return false;
    }
    RememberProjectFile(s);
    return true;
}

bool SaveProject(Session& s, FileDialogs& dialogs) {
    if (s.ProjectFile.isEmpty()) {
        const QString name = dialogs.SaveFileName(s.ProjectFile);
        // Cancelled: nothing written, and the changes stay marked as unsaved.
        if (name.isEmpty())
            return false;
        s.ProjectFile = WithProjectExtension(name);
        if (!WriteToProjectFile(s, dialogs))
            return false;
        RememberProjectFile(s);
        return true;
    }
    return WriteToProjectFile(s, dialogs);
}

bool SaveProjectAs(Session& s, FileDialogs& dialogs) {
    const QString name = dialogs.SaveFileName(s.ProjectFile);
    if (name.isEmpty())
        return false;
    const QString previous = s.ProjectFile;
    s.ProjectFile = WithProjectExtension(name);
    if (!WriteToProjectFile(s, dialogs)) {
        s.ProjectFile = previous;
        return false;
    }
    RememberProjectFile(s);
    return true;
}

bool SaveOnClose(Session& s, FileDialogs& dialogs) {
    // A project that is still what its file holds is not rewritten: the file
    // may carry elements this program does not know, and an unchanged project
    // has nothing to add.
    if (!s.ProjectFile.isEmpty() && !s.StoredImage.isEmpty() && QFileInfo(s.ProjectFile).isFile() &&
        SerializeProject(s.project) == s.StoredImage)
        return true;
    if (s.ProjectFile.isEmpty()) {
        // An untitled project nobody touched has nothing to save: no question
        // holds the exit back. Cancelling the dialog for one with work in it
        // keeps the window open with that work.
        if (!s.Modified && s.project.groups.isEmpty())
            return true;
        const QString name = dialogs.SaveFileName(s.ProjectFile);
        if (name.isEmpty())
            return false;
        s.ProjectFile = WithProjectExtension(name);
        if (!WriteToProjectFile(s, dialogs))
            return false;
        RememberProjectFile(s);
        return true;
    }
    return WriteToProjectFile(s, dialogs);
}

} // namespace quorlin
