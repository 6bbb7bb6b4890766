#include "mainwindow/rg_startup_class.h"

#include "base/CRuntimeException.h"
#include "base/DllCommandTable.h"
#include "base/KnownFolders.h"
#include "base/LargeMemory.h"
#include "base/ShownName.h"
#include "base/ui/Application.h"
#include "base/ui/Dialogs.h"
#include "controls/IconResources.h"
#include "controls/UiUtilities.h"
#include "controls/rg_QiaolunMFCZuJianPeiZhiLei.h"
#include "core/FileHelpers.h"
#include "core/ProgramTexts.h"
#include "lists/rg_QiaolunLiuLanWenJianGaLei.h"
#include "mainwindow/detail/MainWindowLayout.h"

#include <stdexcept>

rg_startup_class* ProgramObject = nullptr;

namespace {

constexpr char16_t kAboutText[] =
    u"巧纶·易名坊是一款批量文件改名和文件整理工具：十多种改名功能（编号、插入、删除、替换、提取、"
    u"正则表达式、列表、时间等）可以组合使用，改名前可以预览，改名后可以撤销；读入文件时可按文字、长度、"
    u"时间和重复四种条件筛选；另带文件归类、文件统计和多标签记事本。\r\n\r\n"
    u"2019年：改名功能改为面板式，每种功能一个面板，设置自动保存。\r\n"
    u"2024年：重写读入和筛选，支持十万级文件的文件夹，重复筛选改为多线程比较。\r\n\r\n"
    u"使用说明：\r\n"
    u"1. 改名面板：选择改名功能，设置好后勾选“实时预览改名”可即时看到新文件名，确认后点“改名”。"
    u"勾选“仅操作选择项”则只改列表中选中的文件。\r\n"
    u"2. 目录树：单击文件夹即可读入（右键菜单中的“点击即读入”）；勾选多个文件夹可一并读入。\r\n"
    u"3. 筛选面板：每个筛选条件的开关选“不”即不筛选；点“开始读入”选择文件夹后按条件读入。";

} // namespace

rg_startup_class::rg_startup_class() {
    ProgramObject = this;
}

rg_startup_class::~rg_startup_class() {
    MarkBeingDestroyed();
    if (ProgramObject == this)
        ProgramObject = nullptr;
}

void rg_startup_class::CopyFrom(const rg_startup_class& other) {
    rg_ChuangKouChengXuLei::CopyFrom(other);
    MainWindow.CopyFrom(other.MainWindow);
}

int rg_startup_class::PreFilterMessage(const WindowMessage&) {
    return 1;
}

int rg_startup_class::OnIdle(int) {
    return 0;
}

void rg_startup_class::OnExit() {}

std::int32_t rg_startup_class::Start() {
    DllCommandTable& commands = DllCommandTable::Program();
    commands.ResolveAll(); // throws for a missing DLL or function
    if (!commands.IsResolved())
        return 0;
    // The icons and the UI services that the layers below reach through hooks.
    RegisterIconResources();
    InstallCoreUiHooks();
    rg_ui::InstallFolderBrowser(&ShowFolderBrowserFor);
    AboutText = CWString(kAboutText);
    ProductName = CWString(u"巧纶·易名坊");
    // A missing "软件配置.ini" reads the older ProductName + ".ini".
    SettingsStore.Load(GetProgramFolder() + u"/软件配置.ini", rg_QiaolunPeiZhiLei::LoadWithFallback);
    ReportSettingsLoadFailure();
    MainWindow.CreateForm();
    if (rg_ui::CApplication* app = rg_ui::CApplication::Instance())
        app->SetMainWindow(&MainWindow);
    // The start's temporaries are freed by now; the heap need not keep them.
    ReturnFreeHeapPages();
    return 1;
}

void ReportSettingsLoadFailure() {
    const FileResult failure = SettingsStore.LoadFailure();
    if (failure.Ok())
        return;
    // The store keeps the file as it is; the user learns why the window
    // comes up with its defaults and that nothing of this run goes there.
    CWString text(u"设置文件读入失败（");
    text += SettingsStore.LoadFailureReason();
    text += u"），本次以默认设置运行，设置不会保存到这个文件：\r\n";
    text += ShownName(SettingsStore.LoadFailurePath());
    rg_ui::ShowMessageBox(nullptr, text, CWString(u"信息:"), MB_OK | MB_ICONWARNING);
}

int OnUnhandledException(const std::exception& error) {
    CWString text;
    if (const auto* runtime = dynamic_cast<const CRuntimeException*>(&error)) {
        text = CWString(u"俘获到异常,代码值为: ");
        text.AppendInt(runtime->GetCode());
        text += u", 描述为: ";
        text += runtime->GetDescription();
    } else {
        text = CWString(u"程序在运行时抛出了未被管理的异常");
    }
    rg_ui::ShowMessageBox(nullptr, text, CWString(u"运行时异常"), MB_OK | MB_ICONERROR);
    return -1;
}

rg_ui::MainWindowDesign MainWindowDesignedSize() noexcept {
    // A screen too small for the designed window at its DPI gets a smaller
    // layout rather than a window whose title bar is out of reach.
    return {mainwindow_layout::kDesignedClientWidth, mainwindow_layout::kDesignedClientHeight};
}

std::int32_t RunProgramStart(rg_startup_class& program) {
    // Always armed: there is no debugger to hand the exception to.
    try {
        return program.Start();
    } catch (const std::exception& error) {
        return OnUnhandledException(error);
    } catch (...) {
        return OnUnhandledException(std::runtime_error("unknown"));
    }
}
