// Save and Open of a 1 MiB document in the editor window itself: the storage
// commands with scripted dialogs and the real file system, and, for comparison,
// the rich text control alone taking and giving back the same text. Uses the
// window only through frm1(Dialogs&, FileSystem&), mnuSave_Click, mnSaveAs_Click,
// mnuOpen_Click, editor() and commonDialog().FileName.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <memory>

#include "files.h"
#include "frm1.h"
#include "scripted_dialogs.h"

namespace {

constexpr int kDocumentBytes = 1 << 20;

QString SampleText() {
    const QString line =
        QStringLiteral("The quick brown fox jumps over the lazy dog, \u00E9\u20AC.\r\n");
    QString text;
    text.reserve(kDocumentBytes);
    while (text.size() < kDocumentBytes) text += line;
    text.truncate(kDocumentBytes);
    return text;
}

struct Editor {
    ScriptedDialogs dialogs;
    platform::QtFileSystem files;
    frm1 window{dialogs, files};
};

// Beside the build, on the disk the other measurements use; not in /tmp, which may be memory.
QString Folder() {
    static QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/editor-bench-XXXXXX"));
    return dir.path();
}

void BM_EditorSave1MiB(benchmark::State &state) {
    Editor editor;
    editor.window.editor()->SetText(SampleText());
    editor.dialogs.paths.push_back(Folder() + QStringLiteral("/save.sx1"));
    editor.window.mnSaveAs_Click();  // names the file; Save then writes it without asking
    for (auto _ : state) editor.window.mnuSave_Click();
    if (!editor.dialogs.offScript().isEmpty()) state.SkipWithError("the window asked something");
}

void BM_EditorOpen1MiB(benchmark::State &state) {
    const QString path = Folder() + QStringLiteral("/open.sx1");
    {
        Editor writer;
        writer.window.editor()->SetText(SampleText());
        writer.dialogs.paths.push_back(path);
        writer.window.mnSaveAs_Click();
    }
    Editor editor;
    for (auto _ : state) {
        editor.dialogs.paths.push_back(path);
        editor.window.mnuOpen_Click();
    }
    if (editor.window.editor()->Text().size() != kDocumentBytes ||
        !editor.dialogs.offScript().isEmpty()) {
        state.SkipWithError("the document did not open");
    }
}

// The control's own share of the two commands.
void BM_ControlSetText1MiB(benchmark::State &state) {
    Editor editor;
    const QString text = SampleText();
    for (auto _ : state) editor.window.editor()->SetText(text);
}

void BM_ControlText1MiB(benchmark::State &state) {
    Editor editor;
    editor.window.editor()->SetText(SampleText());
    for (auto _ : state) benchmark::DoNotOptimize(editor.window.editor()->Text().size());
}

BENCHMARK(BM_EditorSave1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EditorOpen1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ControlSetText1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ControlText1MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);  // run with QT_QPA_PLATFORM=offscreen where there is no display
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
