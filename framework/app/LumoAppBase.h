#pragma once
// The framework's application object. A program makes exactly one (the global
// gApplication points at it from the start of its constructor to the end of its
// destructor) and derives from it to fill the hooks. It owns the main window with its
// window procedure, the fixed-step loop that updates the widget tree 100 times a second
// and draws it when something changed, the display, the widget manager, sound and music,
// and it is the host of every memory image and of the shared images.
//
// Input never acts inside the window procedure: input and window-state messages are
// queued there and handled one at a time between updates, so a recorded demo can replay
// them at the same update numbers. Widgets are never deleted from inside their own
// handlers: ScheduleDelete queues them and the loop deletes them once control is back at
// the nesting level where they were queued.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "foundation/insertion_ordered.h"
#include "framework/app/crash/CrashCatcher.h"
#include "framework/app/demo/DemoRecords.h"
#include "framework/app/ScreenSaverFilter.h"
#include "framework/base/Buffer.h"
#include "framework/base/CriticalSection.h"
#include "framework/base/IntRatio.h"
#include "framework/display/DisplayClient.h"
#include "framework/media/MediaHost.h"
#include "framework/display/Rect.h"
#include "framework/display/SharedImageRef.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetHost.h"
#include "platform/cursor.h"
#include "platform/geometry.h"
#include "platform/window_messages.h"

namespace platform {
class ScopedClock;
class SettingsStore;
class SingleInstance;
}  // namespace platform

namespace Lumo {

class AppDisplay;
class AppMedia;
class DDImage;
class DDInterface;
class DemoClock;
class DemoMusicInterface;
class DemoTransferRelay;
class Dialog;
class Font;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundManager;
class Widget;
class WidgetManager;

class LumoAppBase;
// The application, or null outside its lifetime.
extern LumoAppBase* gApplication;

// States of UpdateStep.
enum UpdateStepState : int {
    kUpdateStatePump = 0,        // take the window messages and one queued input message
    kUpdateStateFirstStep = 1,   // timing; may run the due update, or draw, or wait
    kUpdateStateSecondStep = 2,  // fractional and further updates after an update
    kUpdateStateFinished = 3,
};

// Developer single-stepping.
enum StepMode : int { kStepRunning = 0, kStepOnce = 1, kStepStopped = 2 };

// The id of the main window's update timer.
inline constexpr std::uintptr_t kUpdateTimerId = 100;

class LumoAppBase : public ButtonListener,
                    public DialogListener,
                    public MediaHost,
                    public DisplayClient,
                    public WidgetHost,
                    public CrashCatcherHost {
public:
    static constexpr int kCursorCount = 13;

    LumoAppBase();
    LumoAppBase(const LumoAppBase&) = delete;
    LumoAppBase& operator=(const LumoAppBase&) = delete;
    ~LumoAppBase() override;

    // --- String table ----------------------------------------------------------------------
    // The entry for the key, or `defaultText` when there is none.
    std::wstring GetTableText(const std::string& key, const std::wstring& defaultText) const;
    void SetTableText(const std::string& key, const std::wstring& value);

    bool Is3DRecommended() const { return true; }
    bool IsScreenSaverMode() const { return screenSaverMode; }

    // --- Button and dialog listening -----------------------------------------------------
    // Press counts arrive here first and go on to OnButtonPressed.
    void OnButtonPressCount(int id, int count) override;
    void OnButtonPressed(int id) override;
    void OnButtonClicked(int id) override;
    void OnButtonHeld(int id) override;
    void OnButtonHoverEnter(int id) override;
    void OnButtonHoverLeave(int id) override;
    void OnButtonHoverMove(int id, int x, int y) override;
    // The yes button (1000) of dialog d becomes button d + 2000, the no button (1001)
    // button d + 3000; other buttons are ignored.
    void OnDialogButtonPressed(int dialogId, int buttonId) override;
    void OnDialogButtonClicked(int dialogId, int buttonId) override;

    // --- Main loop ---------------------------------------------------------------------------
    // Runs the loop until shutdown; returns at once when already shut down.
    virtual void Run();
    // While not shut down: RunOneUpdate.
    virtual void RunMainLoop();
    // Runs UpdateStep until it reports an update (true) or ends (false).
    virtual bool RunOneUpdate();
    // One step of the update state machine; false when the current loop must end.
    bool UpdateStep(bool* updated) override;
    // Timing, updates, a draw or a wait. False when it wanted to wait but may not.
    virtual bool ProcessFrame(bool allowSleep);
    // One update unless the program may not update now.
    virtual bool TryUpdate();
    virtual void UpdateOnce();
    virtual void UpdateFraction(float fraction);
    // Draws what changed and presents it; false when nothing was presented.
    virtual bool DrawFrame();
    // Presents the screen image (null: all of it), restarting the display when it failed.
    virtual void RedrawScreen(const Rect* area);
    // Forgets the time spent outside the loop (a system box, a caption drag ...).
    void ResetFrameTiming();
    void UpdateTimeAccumulator();
    // Deletes the queued objects of the current nesting depth and deeper.
    void ProcessDeleteQueue();

    // --- Main window -----------------------------------------------------------------------
    // (Re)creates the main window and starts the display on it.
    virtual void CreateMainWindow();
    int InitDisplay();
    void TakeDisplayRefreshRate();
    void Set3DMode(bool on, bool restart);
    // Why the display runs without 3-D although 3-D was asked for: the display's error text
    // of the last 3-D start, which failed and fell back to 2-D. Empty while no 3-D start has
    // failed, and again once one succeeds.
    const std::string& Failed3DStart() const { return failed3DStart; }
    virtual void ChangeScreenMode(bool toWindowed, bool use3D, bool force);
    virtual void SetWindowedMode(bool toWindowed);
    virtual void ReapplyScreenMode();
    virtual void UseVideoMemoryScreen(bool on);
    // Music silent, window hidden, cursor applied; the crash catcher's first step too.
    void HideMainWindow() override;
    virtual bool IsMainWindowEnabled();
    virtual void OnActivateRequest(platform::WParam wParam, platform::LParam lParam);
    // True for the system characters that must not reach the default handling (Alt+Enter,
    // Alt+R).
    virtual bool SwallowSysChar(platform::WParam ch);
    // True consumes a key press before anything else sees it.
    virtual bool InterceptKeyDown(int key, bool ctrl, bool alt);
    void UpdateFocusState();
    // Whether the desktop's screen saver may start: once loading has completed, and never over
    // the full-screen window. Whether the monitor may power down: where allowMonitorPowerSave
    // allows it, once loading has completed. The window procedure answers the desktop's
    // requests by them, and the window system holds back what they refuse (ApplyIdleActions).
    bool ScreenSaverAllowed() const;
    bool MonitorPowerSaveAllowed() const;
    // Tells the window system what the desktop may do while no input comes; called where the
    // window is made anew and where loading completes.
    void ApplyIdleActions();
    // Forgets every held key (the widget manager's table, Ctrl and Alt).
    void ClearKeyStates();
    // The window procedure of the main and the invisible window.
    static platform::LResult LumoWindowProc(platform::WindowId window, std::uint32_t message,
                                            platform::WParam wParam, platform::LParam lParam);
    // The display of the main window: software surfaces presented in the window.
    virtual std::unique_ptr<AppDisplay> CreateDisplay();

    // --- Input queue -------------------------------------------------------------------------
    // Takes queued messages from the front (one when `single`, else all); true while some
    // remain.
    bool HandleQueuedMessages(bool single);
    // Presses (buttons, wheel, keys, characters) that reach the program from now through the
    // next update (whose frame shows the new screen), and those waiting at the first look at the
    // input after it, are dropped unhandled and unrecorded. A screen that hands over to another calls it, so that
    // the clicks and keys meant for it (a player skipping it) do not act on the next one
    // before the player has seen that. Releases and moves go on, so nothing stays held. Demo
    // playback, which replays what was handled, is not affected.
    void DropPressesThroughNextUpdate();
    // Presses are being dropped now (never while a demo plays back).
    bool DroppingPresses() const { return droppingPresses && !playingDemo; }

    // --- Start-up and shutdown ---------------------------------------------------------------
    // Turns the constructed application into a running one: the window system, the
    // settings, the data folder, the command line, the working folder, the main archive, the
    // single-instance lock, the random seeds, the windows with the display, sound and music.
    // Fatal problems show a box and end the process with a non-zero code.
    virtual void Initialize();
    // The silent player without sound, else the media library's player on the owner window
    // (the silent one when there is none).
    virtual std::unique_ptr<MusicInterface> CreateMusicInterface(platform::WindowId owner);
    // From any thread, any number of times; only the main thread does the work, once.
    virtual void Shutdown();
    // Another instance holds the single-instance lock: unless several instances are allowed,
    // asks it to come to the front and ends this process with code 0.
    virtual void OnAlreadyRunning();
    virtual bool HandleWorkingDirectory(const std::string& folder);
    // Ends the process with the code (static destructors run).
    [[noreturn]] void ExitProgram(int code);
    // The name of the single-instance lock: the product name followed by "Mutex".
    std::string SingleInstanceName() const { return productName + "Mutex"; }
    // A path with a drive, or one starting with a separator.
    static bool IsAbsolutePath(const std::string& path);

    // --- Hooks (empty here) ----------------------------------------------------------------
    virtual void OnLoadingFinished() {}
    virtual void OnInitFinished() {}
    virtual void OnBeforeShutdown() {}
    virtual void OnRunFinished() {}
    // Runs on the loading thread. The destructor here joins the thread before it frees
    // anything of this class; a subclass whose loading work uses its own members calls
    // Shutdown and JoinLoadingThread in its own destructor, which runs first.
    virtual void LoadingThreadProc() {}
    virtual void OnInitWindows() {}
    virtual void OnBeforeDisplayInit() {}
    virtual void OnAfterDisplayInit() {}
    virtual void OnModalDialogOpened() {}
    virtual void OnModalDialogClosed() {}
    virtual void OnGotFocus() {}
    virtual void OnLostFocus() {}
    virtual void OnCloseRequested() {}
    void On3DModeChosen() override {}
    virtual void OnBeforeLoadSettings() {}

    // --- Settings ----------------------------------------------------------------------------
    // The settings live in the platform's settings store under "SOFTWARE\" + registryKey. A
    // name of the form "Sub\Value" addresses the value in that subkey of the application's
    // key. With an empty registryKey every operation fails without touching the store. Every
    // read and write goes through the demo hooks below: a recorded run logs its results and
    // a replayed run takes them from the log instead.
    //
    // Type codes are those of platform::SettingType (1 text, 3 bytes, 4 DWORD).
    virtual bool WriteRegistryValue(const std::string& name, std::uint32_t type, const void* data,
                                    std::uint32_t length);
    bool WriteRegistryString(const std::string& name, const std::string& text);
    bool WriteRegistryInteger(const std::string& name, int value);
    bool WriteRegistryBoolean(const std::string& name, bool value);
    // `length` holds the buffer's capacity on entry and the value's length on return (also
    // when the buffer was too small, which fails).
    virtual bool ReadRegistryValue(const std::string& name, std::uint32_t& type, void* data, std::uint32_t& length);
    // False unless the value exists as a 4-byte DWORD.
    bool ReadRegistryInteger(const std::string& name, int& value);
    bool ReadRegistryBoolean(const std::string& name, bool& value);
    // Deletes the value; failures are silent and nothing is logged into a demo.
    void DeleteRegistryValue(const std::wstring& name);
    // "SOFTWARE\" + registryKey without one trailing separator, plus "\" and the name's
    // subkey part; `valueName` receives the part after the name's last backslash.
    std::string RegistryKeyPath(const std::string& name, std::string* valueName = nullptr) const;
    // The store, opened on first use from settingsFile (or, when that is empty, from the
    // platform's default file for companyName and productName). A damaged file that was kept
    // aside, or read from its backup, is told to the player.
    platform::SettingsStore& GetSettingsStore();
    // Writes every setting in a fixed order; a failed write is told to the player.
    virtual void SaveSettings();
    virtual void LoadSettings();

    // --- Dialogs -------------------------------------------------------------------------------
    virtual Dialog* NewDialogWidget(int dialogId, bool modal, const std::wstring& header,
                                    const std::wstring& lines, const std::wstring& footer, int buttonMode);
    virtual Dialog* OpenDialog(int dialogId, bool modal, const std::wstring& header, const std::wstring& lines,
                               const std::wstring& footer, int buttonMode);
    virtual Dialog* FindDialog(int dialogId);
    virtual void AddDialog(Dialog* dialog);
    virtual void AddDialogWithId(int dialogId, Dialog* dialog);
    virtual bool CloseDialogObject(Dialog* dialog);
    bool CloseDialogById(int dialogId) override;
    virtual bool CloseDialog(int dialogId, bool removeWidget, bool deleteIt);
    virtual int GetDialogCount();
    // Takes every open dialog out of the tree and deletes it (the destructor does this).
    void DeleteOpenDialogs();

    // --- Message boxes and deferred deletion -----------------------------------------------
    virtual void BeginSystemPopup();
    virtual void EndSystemPopup();
    virtual int ShowMessageBoxW(const std::wstring& text, const std::wstring& title, int flags);
    virtual int ShowMessageBox(const std::string& text, const std::string& title, int flags);
    virtual void ShowErrorBoxW(const std::wstring& text);
    void ShowErrorBox(const std::string& text) override;
    // A problem the player is to hear of without a box: TellPlayer; the in-house application
    // logs it as an error too.
    virtual void ReportProblem(const std::string& text);
    // One line "<product>: <text>" on standard error (and the debugger output), where a player
    // who started the program from a terminal sees it in every build.
    void TellPlayer(const std::string& text);
    virtual void WriteErrorLog(const std::string& text);
    // Queues a widget that has left the tree; the queue owns it from now on.
    void ScheduleDelete(Widget* widget) override;

    // --- Small services ----------------------------------------------------------------------
    virtual void OnUrlOpenFailed(const std::string& url);
    virtual void OnUrlOpened(const std::string& url);
    virtual bool OpenUrl(const std::string& url, bool shutdownAfter);
    virtual std::string GetProductVersion(const std::string& path);
    virtual std::string DescribeProgramState();
    virtual std::map<std::string, std::string> AddCrashReportFields();
    virtual std::string GetCrashReportAttachment();
    // What the crash catcher asks: the hooks above, the clipboard and the demo in progress.
    std::string CrashProgramState() override;
    void CopyCrashReport(const std::string& report) override;
    std::optional<std::string> EndForCrashReport() override;
    void FillCrashReportForm(BugReportForm& form) override;
    bool CrashWindowAllowed() override;
    virtual bool SpareQuery() { return false; }
    virtual bool ScreenSaverMessageFilter(platform::WindowId window, std::uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam, platform::LResult& result);
    // The clipboard as narrow text (a byte per character; characters it cannot hold are read
    // as '?'). While a demo plays back the desktop's clipboard is neither written nor read.
    void SetClipboardText(const std::string& text);
    std::string GetClipboardText();
    // What the clipboard reads give: the desktop's text in UTF-8, logged while a demo is
    // recorded; playback gives the logged text instead.
    std::string ClipboardTextUtf8();
    // The developer keys' outputs: the next numbered PNG of the screen and the HTML list of
    // every image in memory (both written below the application-data folder only, refused
    // with false without one), and the video-memory report.
    bool SaveScreenshot();
    bool DumpImages();
    void ShowVideoStats();

    // --- Command line --------------------------------------------------------------------------
    // Options are "-name" or "-name=value", separated by spaces; double quotes group text
    // with spaces. ParseCommandLine takes the process's own arguments (see
    // ProcessCommandLine) and marks the command line parsed.
    virtual void ParseCommandLine();
    virtual void ParseCommandLineText(const std::string& text);
    // An unknown option shows "Invalid command line parameter: " with its name and ends the
    // program with code 1.
    virtual void ApplyCommandLineOption(const std::string& name, const std::string& value);
    // The highest number n among the files "<prefix>n.dmo" of the demo folder (0 when there
    // are none). With deleteOldest and at least `keep` of them, the lowest-numbered file is
    // deleted first (one file per call).
    int FindDemoFileNumber(const std::string& prefix, int keep, bool deleteOldest);
    // Where numbered demos are listed, deleted, recorded and played: the application-data
    // folder when one is set, else the working folder (the empty string).
    std::string DemoFolder() const;
    // The process's arguments as one command line: the program, then each argument, each
    // one quoted when it holds a space or is empty.
    static std::string ProcessCommandLine();
    static std::string JoinCommandLine(const std::vector<std::string>& arguments);
    // The options part of a whole command line: after the program name (quoted or not) and
    // the space that follows it; empty when there is no such space or the quoted program
    // name has no closing quote.
    static std::string CommandLineOptions(const std::string& commandLine);

    // --- Developer keys ------------------------------------------------------------------------
    virtual bool OnDebugKeyDown(int key);

    // --- Worker threads ------------------------------------------------------------------------
    // Starts the cursor thread once; it keeps the display's software cursor on the mouse
    // until shutdown.
    void LaunchCursorThread();
    // Waits until the cursor thread has ended (it ends by itself once shut down).
    void JoinCursorThread();
    // One poll of the cursor thread. `last` is where the cursor is known to be; the cursor
    // is drawn at once when the next present is more than a frame plus 5 ms overdue, else
    // only handed to the display for the next frame. True when it was drawn at once.
    bool CursorThreadStep(platform::Point& last);
    // The cursor thread's pause between two polls, 10 ms whoever draws the cursor; it ends
    // early when the application shuts down.
    virtual void PauseCursorThread(std::uint32_t milliseconds);
    void LaunchLoadingThread();
    // Waits until a started loading thread has finished.
    void JoinLoadingThread();
    // 0 .. 1; exactly 1 once loading has completed.
    virtual double GetLoadingProgress();

    // --- Images, cursors and sound ---------------------------------------------------------
    // Where the real mouse is in what the program draws: a scaled or full-screen window shows
    // the drawing larger than drawn, and its mouse input is mapped the same way.
    platform::Point RealMouseDrawnPos(platform::WindowId window) const;
    // Whether the real mouse, at `drawn` in the drawing, is over the window and its drawing.
    bool IsRealMouseOverDrawing(platform::WindowId window, platform::Point drawn) const;
    virtual void ApplyCursor();
    virtual void ReapplyImageOptions();
    virtual void DeleteImagesDisplayData();
    virtual void DeleteImagesDerivedData();
    // The image of a link file, else the file's pixels in a new surface image; empty when the
    // file cannot be read.
    std::unique_ptr<DDImage> CreateImageFromFile(const std::string& path, bool commitBits) override;
    // A new surface image holding a copy of the rectangle of `image` (its rows, columns and
    // animation information too); empty for no image.
    std::unique_ptr<DDImage> DuplicateImageRect(Image* image, const Rect& rect);
    std::unique_ptr<DDImage> DuplicateImage(Image* image);
    virtual void PlaySamplePanned(int soundId, int pan);
    virtual void PlaySample(int soundId);
    virtual double GetMasterVolume();
    virtual double GetMusicVolume();
    virtual double GetSfxVolume();
    virtual bool IsMuted();
    virtual void SetMasterVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    // Nested: each Mute needs an Unmute; `automatic` marks mutes made by the program itself
    // (focus loss, minimising, fast-forward), which are not stored as the user's choice.
    virtual void Mute(bool automatic);
    virtual void Unmute(bool automatic);
    int GetCursor() const { return cursorNumber; }
    void EnableCustomCursors(bool on);

    // --- Demo recording and playback -----------------------------------------------------------
    // A demo logs every input from outside with the update at which it arrived; playback feeds
    // the log back at the same updates instead of the real input (DemoRecording.cpp,
    // DemoPlayback.cpp). Logging and replaying start once start-up has begun the demo
    // (demoStarted): what runs before that reads and writes the real settings.
    // Begins the recording, or the playback of the loaded demo (start-up does this once the
    // demo is loaded); HTTP transfers then record into or replay from it.
    void StartDemo();
    // Plays every record due at the current update.
    void StepDemoPlayback();
    // Reads the next record whole unless one is waiting; true when it is due at the current
    // update. At the end of the log (or where it is damaged) nothing more is read and the
    // answer stays true, so playback stops advancing.
    bool ReadDemoRecordHeader();
    // Recording: starts a record at the current update (fillers bridge long gaps).
    void WriteDemoRecordHeader(bool mouse, int kind);
    void RecordDemoMessage(const platform::Message& message);
    void RecordDemoMouseCrossing(bool entered);
    void RecordDemoLoadingCompleted();
    void RecordDemoScreenMode();
    // The keys that steer playback (characters of the real keyboard while a demo plays).
    void HandleDemoPlaybackKey(platform::WParam ch);
    // Writes the recording into demoFileName (only while recording); a failed write is logged.
    void SaveDemoFile();
    // Reads demoFileName into the demo log; false with the reason in errorText.
    bool LoadDemoFile(std::string& errorText);
    // Playback that has read the whole log without the close every recording ends with (a cut
    // file, or a damaged log): the demo is invalid. Says so as a demo refused at start-up
    // does and shuts down; the run then ends with the same exit code.
    void EndInvalidDemoPlayback();
    // Start-up's read of the demo's first record, the screen mode.
    void ReadDemoScreenMode();
    // An update begins under a demo: what the program sees of the outside moves on, logged by
    // a recording as the update's first record and taken from it by playback (DemoUpdateData):
    // the time, which stands still between updates (DemoClock), and the songs the music player
    // ended by itself (DemoMusicInterface). A log without it moves the time on by frameTime.
    void StepDemoUpdate();
    // Application data that comes from outside: recording logs the buffer's bytes, playback
    // replaces them by the logged ones.
    void DemoRelayBuffer(Buffer& buffer);
    // The same for a string, which is cut to the longest string a buffer holds (also while
    // recording, so the program goes on with what was logged).
    void DemoRelayString(std::string& text);
    // A whole file through the archive reader; in playback (unless noMirror) the logged
    // contents instead. Recording logs them unless noMirror.
    bool ReadWholeFile(const std::string& path, Buffer& buffer, bool noMirror);
    // Pauses playback while open; a double click on a marker still ahead jumps to it.
    void ShowMarkerListDialog();
    // Pauses playback while open; "Ok" jumps to the time entered (counted back from the end).
    void ShowJumpToTimeDialog();
    // Switches the music and the sound off, or back to the volumes they had.
    void ToggleDemoSound();
    // The settings hooks: a recording logs each result; a replay returns the logged
    // result (Replay* are only called while a demo plays and it has not ended).
    void RecordDemoRegistryWrite(bool success);
    bool ReplayDemoRegistryWrite();
    void RecordDemoRegistryRead(bool success, std::uint32_t type, const void* data, std::uint32_t length);
    bool ReplayDemoRegistryRead(std::uint32_t& type, void* data, std::uint32_t& length);
    // Told of every input a demo logs, as the window message the log makes of it, at the same
    // point of the run in the recording and in the playback: the mouse at its logged position
    // (widget coordinates; a press or release comes after the move that carries it), keys and
    // characters with the logged code and no key flags, the wheel in logged notches. Live input
    // reaches the widget manager as well, so only a program whose own input path bypasses
    // the widget manager needs this to be repeatable under a demo.
    virtual void OnDemoInput(const platform::Message& /*message*/) {}
    // Whether a demo is being recorded or played back.
    bool DemoRunning() const { return demoStarted && (recordingDemo || playingDemo); }

    // --- ImageHost ----------------------------------------------------------------------------
    void AddMemoryImage(MemoryImage* image) override;
    void RemoveMemoryImage(MemoryImage* image) override;
    void Remove3DData(MemoryImage* image) override;
    bool Is3DAccelerated() const override;
    const NativeDisplay* GetNativeDisplay() const override;
    D3DInterface* Get3DInterface() const override;
    // The display when it is the framework's surface display.
    DDInterface* GetSurfaceDisplay() const override;
    // Safe from any thread; a second request for an image still being loaded waits for it.
    // (Not while holding the display's lock: the loading needs it.)
    SharedImageRef AcquireSharedImage(const std::string& path, const std::string& variant, bool* created) override;
    // How many threads wait right now in AcquireSharedImage for another thread's load.
    int SharedImageWaiters();
    void CleanSharedImages() override;
    void MarkSharedImagesDirty() override;
    void ReleaseImageLink(MemoryImage* atlas) override;

    // --- DisplayClient ------------------------------------------------------------------------
    DisplaySettings GetDisplaySettings() const override;
    // Presentation no longer waits for the vertical blank (vsyncBroken).
    void OnVSyncBroken() override;
    // Kept in the settings value "Test3D\RuntimeError" (nothing reads it back).
    void On3DRuntimeError(const std::string& text) override;

    // --- WidgetHost ---------------------------------------------------------------------------
    // Stores the cursor number and shows that cursor.
    void SetCursor(int number) override;
    // Widget services: system fonts through the media library, the clipboard as wide text,
    // a movie's cursor in place of the application's.
    Font* CreateSystemFont(const std::string& face, int points, int charset, bool bold, bool italic,
                           bool underline) override;
    void CopyToClipboard(const std::wstring& text) override;
    std::wstring GetClipboardTextW() override;
    void SetOverrideCursor(platform::CursorId cursor) override;
    int GetFrameTime() const override { return frameTime; }
    bool IsActive() const override { return hasFocus; }
    bool LockScreenImage(Image* screenImage) override;
    void UnlockScreenImage(Image* screenImage) override;

    // --- State ---------------------------------------------------------------------------------
    std::uint32_t randomSeed = 0;
    std::string companyName;
    std::string productName = "Product";
    std::wstring title = L"LumoApp";
    // Below "SOFTWARE\"; empty disables every settings access.
    std::string registryKey;
    // The settings store's file; empty: the platform's default for companyName and
    // productName. Read when the store is first used.
    std::string settingsFile;
    std::string changeDirTo;
    // Remembered outer window position; -1 centres the window.
    int preferredX = -1;
    int preferredY = -1;
    // The drawing area.
    int width = 640;
    int height = 480;
    int fullScreenBits = 32;
    double musicVolume = 0.85;
    double sfxVolume = 0.85;
    double savedMusicVolume = 0.0;
    double savedSfxVolume = 0.0;
    bool noSound = false;
    bool useFmod = false;
    bool commandLineParsed = false;
    // The single-instance lock, taken by start-up.
    std::unique_ptr<platform::SingleInstance> mutex;
    bool onlyOneInstance = true;
    std::uint32_t activationMessage = 0;
    CriticalSection lock;
    // Entry i is min(i, 255): indexed with the sum of two 8-bit channels it saturates.
    std::array<std::uint8_t, 512> additiveClampTable{};
    std::unique_ptr<WidgetManager> widgetManager;
    std::map<int, Dialog*> dialogs;
    std::list<Dialog*> dialogList;
    std::uint32_t primaryThreadId = 0;
    bool windowHidden = false;
    std::atomic<bool> shutdown{false};
    // Makes the running UpdateStep return false (ends nested loops too).
    bool leaveUpdateLoop = false;
    // The wish: windowed or full screen.
    bool windowed = true;
    // What the window is: framed (true) or the full-screen popup.
    bool physicallyWindowed = true;
    bool forcedFullScreen = false;
    bool forcedWindowed = false;
    bool initialized = false;
    std::uint32_t timeLoaded = 0;
    // Read by the cursor thread and by the single-instance lock's listener.
    std::atomic<platform::WindowId> mainWindow{0};
    platform::WindowId invisibleWindow = 0;
    bool screenSaverMode = false;
    bool allowMonitorPowerSave = true;
    std::deque<platform::Message> deferredMessages;
    // DropPressesThroughNextUpdate: on, and the update count when it was asked.
    bool droppingPresses = false;
    int droppingPressesSince = 0;
    // A system box is up in full screen; the window procedure then queues nothing.
    bool systemPopupActive = false;
    bool fullScreenPageFlip = true;
    bool isTabletPC = false;
    std::unique_ptr<AppDisplay> display;
    bool videoMemoryScreen = false;
    std::unique_ptr<MusicInterface> musicInterface;
    bool settingsLoaded = false;
    std::string productVersion;
    std::array<SharedImageRef, kCursorCount> cursorImages;
    platform::CursorId overrideCursor = 0;
    bool urlPending = false;
    std::string pendingUrl;
    std::uint32_t urlOpenTick = 0;
    bool shutdownAfterUrl = false;
    std::uint32_t lastTimerTick = 0;
    std::uint32_t timerRunStart = 0;
    int muteCount = 0;
    int autoMuteCount = 0;
    bool demoMuted = false;
    bool muteOnFocusLoss = true;
    // In the order the images registered: the image dump lists images of equal size in it.
    tovek::InsertionOrderedSet<MemoryImage*> memoryImages;
    std::map<std::pair<std::string, std::string>, SharedImage> sharedImages;
    // Set by whichever thread drops the last reference of a shared image.
    std::atomic<bool> sharedImagesDirty{false};
    // Updates in a row without a draw or a wait.
    int catchUpCount = 0;
    // Milliseconds per fixed update.
    int frameTime = 10;
    bool drawing = false;
    bool lastDrawWasEmpty = false;
    bool hasPendingDraw = true;
    double updateFraction = 0.0;
    // Real time not yet consumed by updates, at most 200 ms.
    double timeAccumulator = 0.0;
    std::uint32_t lastTimeCheck = 0;
    std::uint32_t lastUserInputTick = 0;
    int sleepCount = 0;
    std::atomic<int> drawCount{0};
    // Numbers the updates.
    int updateCount = 0;
    int updateState = kUpdateStatePump;
    // Nesting depth of UpdateStep.
    int updateDepth = 0;
    double updateMultiplier = 1.0;
    bool paused = false;
    int fastForwardToUpdate = 0;
    bool fastForwardToEnd = false;
    bool fastForwardStep = false;
    std::uint32_t lastDrawTick = 0;
    // Read by the cursor thread.
    std::atomic<std::uint32_t> nextDrawTick{0};
    int stepMode = kStepRunning;
    int cursorAreaWidth = 64;
    int cursorAreaHeight = 64;
    int cursorNumber = 0;
    std::unique_ptr<SoundManager> soundManager;
    SoundManager* GetSoundManager() override { return soundManager.get(); }
    platform::CursorId handCursor = 0;
    platform::CursorId draggingCursor = 0;
    // (nesting depth at queueing, widget), oldest first.
    std::list<std::pair<int, Widget*>> deleteQueue;
    bool mouseInWindow = false;
    // Painting and timer processing are allowed.
    bool running = false;
    bool active = true;
    bool minimized = false;
    bool minimizedBySize = false;
    bool windowDisabled = false;
    // Active and not minimised.
    bool hasFocus = true;
    int drawTime = 0;
    int redrawCount = 0;
    int changedUpdateCount = 0;
    bool showFps = false;
    int fpsMode = 0;
    int screenBltTime = 0;
    bool autoStartLoadingThread = true;
    std::atomic<bool> loadingThreadStarted{false};
    std::atomic<bool> loadingThreadDone{false};
    bool loadingCompleted = false;
    bool loadingInProgress = false;
    std::atomic<bool> shutdownRequested{false};
    std::atomic<bool> cursorThreadRunning{false};
    // The system draws the cursor (not the display); may be read from other threads.
    std::atomic<bool> systemCursorShown{true};
    bool customCursorsEnabled = false;
    bool customCursorDirty = false;
    bool lastRunEndedCleanly = true;
    bool unicodeWindow = true;
    std::atomic<int> loadingTotal{0};
    std::atomic<int> loadingDone{0};
    bool recordingDemo = false;
    std::atomic<bool> playingDemo{false};
    bool demoEnded = false;
    std::string demoPrefix = "lumoapp";
    std::string demoFileName = "lumoapp.dmo";
    Buffer demoBuffer;
    int demoLength = 0;
    // Read by the cursor thread during playback.
    std::atomic<int> demoMouseX{0};
    std::atomic<int> demoMouseY{0};
    int demoLastRecordUpdate = 0;
    bool demoNeedHeader = true;
    bool demoIsMouseRecord = false;
    int demoRecordKind = 0;
    int demoRecordCount = -1;
    int demoRecordStart = 0;
    bool demoLoadingDone = false;
    std::list<std::pair<std::string, int>> demoMarkers;
    // The record read by ReadDemoRecordHeader and not yet played.
    DemoRecord demoRecord;
    // Playback has read the whole log (or found it damaged).
    bool demoExhausted = false;
    // EndInvalidDemoPlayback() shut the program down.
    bool demoFoundInvalid = false;
    // Start-up began the recording or loaded the demo to play.
    bool demoStarted = false;
    // -recnum: how many numbered demos to keep (0: the demo is not a numbered one).
    int demoKeepCount = 0;
    // While a demo dialog is open, playback runs no updates.
    bool demoDialogOpen = false;
    bool debugKeysEnabled = false;
    bool allowMaximize = false;
    bool ctrlDown = false;
    bool altDown = false;
    int refreshRate = 100;
    bool vsyncUpdates = false;
    bool vsyncBroken = false;
    int vsyncBrokenCount = 0;
    std::uint32_t vsyncCheckStart = 0;
    int vsyncCheckUpdates = 0;
    bool waitForVSync = false;
    bool softVSyncWait = false;
    bool mode3DChanged = false;
    bool want3D = true;
    bool registry3D = false;
    std::string failed3DStart;
    bool aspectStretch = false;
    // Where the drawing area lies in the window.
    Rect widgetDrawRect;
    bool aspectCorrection = false;
    IntRatio aspectRatio{4, 3};
    std::map<std::string, std::wstring> stringTable;
    ResourceManager* resourceManager = nullptr;

    // Loop state shared by the loop's operations.
    // The system screen saver counts as running: no updates and no draws. It does from two
    // seconds before the desktop's saver would start until there is input again.
    bool screenSaverActive = false;
    // The desktop's screen-saver settings as last read (at most every 10 s): the idle time
    // after which the program stops (two seconds less than the saver's timeout, at least
    // one second) and whether the saver starts at all.
    int screenSaverTimeoutMs = 0;
    bool screenSaverEnabled = false;
    // The last present failed; the display is restarted at most once a second unless the
    // application is active.
    bool displayFailing = false;
    std::uint32_t lastDisplayRetry = 0;
    // The last monitor power-off request (screen-saver mode reads it).
    std::uint32_t lastMonitorPowerTick = 0;
    // The state of a screen-saver run's input (ScreenSaverMessageFilter).
    ScreenSaverFilter screenSaverFilter;

    // The statistics overlay: its texts and images (made on first use).
    std::string fpsOverlayText;
    std::string demoTimeOverlayText;
    std::unique_ptr<MemoryImage> fpsOverlayImage;
    std::unique_ptr<MemoryImage> demoTimeOverlayImage;
    // Each overlay's own 8-point system font (none without a media library).
    std::unique_ptr<Font> fpsOverlayFont;
    std::unique_ptr<Font> demoTimeOverlayFont;
    int fpsOverlayFrames = 0;
    int fpsOverlayValue = 0;
    bool fpsOverlayReset = false;

protected:
    // Drops the presses waiting in the input queues: the framework's own, and those a derived
    // application keeps for its own handling (which override it and call it).
    virtual void DropQueuedPresses();
    // The overlays of the statistics display.
    void DrawFpsOverlay();
    void DrawCoordsOverlay(int x, int y);
    void DrawDemoTimeOverlay();
    // Redraws an overlay image (made on first use, as tall as its font's line plus 4) black
    // with the text in white; the font is made on first use (AppOverlayText.cpp).
    void RenderOverlay(std::unique_ptr<MemoryImage>& image, std::unique_ptr<Font>& font, const std::string& text);
    void UpdateScreenSaverInfo(std::uint32_t now);
    // Handles one message taken from the queue (not during playback).
    void HandleDeferredMessage(const platform::Message& message);
    void HandleTimerMessage(const platform::Message& message);
    void HandleMouseMessage(const platform::Message& message);
    // The window procedure's work for a window whose application is known.
    platform::LResult WindowProc(platform::WindowId window, std::uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);
    platform::LResult QueueMessage(platform::WindowId window, std::uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
    // The window system's own handling of a message the procedure leaves alone.
    virtual platform::LResult DefaultProcessing(platform::WindowId window, std::uint32_t message,
                                                platform::WParam wParam, platform::LParam lParam);
    // Waits for input (or the timeout) on the platform's message queue.
    void WaitForInput(std::uint32_t milliseconds);
    // The lock of the image sets: the display's while there is one.
    CriticalSection& ImagesLock();
    void LoadingThreadMain();
    void CursorThreadMain();
    // The built hand and dragging cursors.
    void CreateBuiltInCursors();

private:
    // Keeps the display's error text of a 3-D start that failed (Failed3DStart).
    void Note3DStartFailed();
    // At a look at the input: once an update has run since the one that asked
    // (DropPressesThroughNextUpdate), the presses waiting now go too, and later ones are handled
    // again. Counted in updates, not drawn frames, so the game is the same whether or not its
    // frames are drawn (the loop draws one after every update).
    void EndDroppedPresses();

    // The steps of ProcessFrame.
    struct FrameTiming {
        bool vsynced = false;
        bool halted = false;      // paused, or an update multiplier of 0 or less
        double stepMs = 0.0;      // the time of one update (only while the multiplier is positive)
        float perUpdate = 1.0f;   // updates per step
    };
    FrameTiming CurrentFrameTiming() const;
    // True when the fast-forward of a playing demo ended the step.
    bool FastForwardDemo(float perUpdate);
    // After an update: the further whole updates of the step, then its fractional one.
    void RunCatchUpUpdates(float perUpdate, bool countCatchUps);
    // The first step: the update that is due, unless too many ran in a row; true when it ran.
    bool RunDueUpdate(const FrameTiming& timing, std::uint32_t now);
    // Marks vsync broken when batches of a second's updates keep finishing early.
    void CheckVSyncBatch(std::uint32_t now);
    // The second step: catch-up updates, then the step's time leaves the accumulator.
    void FinishUpdate(const FrameTiming& timing);
    // No update ran: the pending draw, or a rest until the next update. False when it wanted
    // to rest but may not (the rest is then in sleepRequestMs_).
    bool DrawOrRest(const FrameTiming& timing, bool allowSleep, std::uint32_t& slept);
    // While the loading thread runs, a wait that leaves it time; false as DrawOrRest.
    bool YieldToLoadingThread(bool allowSleep, bool halted, std::uint32_t start, std::uint32_t slept);
    // Milliseconds until a draw looks at the desktop's screen saver again (at least 1).
    std::uint32_t UntilScreenSaverCheck() const;

    // The steps of DrawFrame.
    // The texts of the shown overlays, before the tree is drawn.
    void UpdateStatisticsOverlays();
    // The overlays drawn over the screen image, in its bottom right corner.
    void DrawStatisticsOverlays();
    // Paces presents to the display's refresh where the window system does not.
    void WaitForSoftVSync();

    // The steps of Initialize.
    // Starts the window system unless it runs; the program ends without it.
    void StartVideoSystem();
    // The application-data folder under the user's data folder; a relative demo file lies there.
    void SetUpAppDataFolder();
    // Takes the single-instance lock, whose holder a second instance asks to come forward.
    void ClaimSingleInstance();
    // Seeds the generators (a played demo brings its own seed) and starts demo recording or
    // playback.
    void SeedRandomAndStartDemo();
    void CreateInvisibleWindow();
    void StartSound();

    // The steps of the destructor.
    void DeleteWidgetTree();
    // The overlays, the cursor images and the shared images.
    void DeleteImages();
    void DestroyMainWindowAndCursors();
    // The application, the media host and the image host point here no more.
    void LeaveGlobalHosts();

    void CreateFramedWindow();
    void CreateFullScreenWindow();
    void ShowFatalDisplayError(int result);
    // Tells the player once that the settings file could not be saved; a write that worked
    // (written) makes the next failure told again.
    void NoteSettingsSaved(bool written);

    std::thread loadingThread_;
    std::thread cursorThread_;
    // Wakes the cursor thread from its pause when the application shuts down.
    std::mutex cursorPauseMutex_;
    std::condition_variable cursorPauseEnd_;
    std::unique_ptr<platform::SettingsStore> settingsStore_;
    // The player was told that the settings file could not be saved; told again only after a
    // save of it worked.
    bool settingsFailureTold_ = false;
    // The media library installed when the application was made (null without one).
    AppMedia* media_ = nullptr;
    // Start-up started the window system, so the destructor stops it.
    bool videoStartedHere_ = false;
    // Shared-image entries whose image is being loaded; others asking for one of them wait
    // on sharedImageLoaded_ until its image is in place. The loader holds a reference, so
    // cleaning never removes such an entry.
    std::mutex sharedImageLoadingMutex_;
    // By address: only looked up, never walked.
    std::set<const SharedImage*> sharedImagesLoading_;
    std::condition_variable sharedImageLoaded_;
    int sharedImageWaiters_ = 0;  // guarded by sharedImageLoadingMutex_
    // How long the last ProcessFrame wanted to wait (0: not at all).
    std::uint32_t sleepRequestMs_ = 0;
    // The tree was drawn into the screen image but not presented yet.
    bool unpresentedDraw_ = false;
    // The part of the screen drawn since the last present, when it is not the whole screen.
    bool unpresentedPartial_ = false;
    Rect unpresentedArea_;
    // Marks of the once-a-second work of the loop.
    std::uint32_t fastForwardMark_ = 0;
    bool fastForwardMarkSet_ = false;
    std::uint32_t screenSaverCheckMark_ = 0;
    bool screenSaverCheckMarkSet_ = false;
    std::uint32_t screenSaverSettingsMark_ = 0;
    bool screenSaverSettingsMarkSet_ = false;
    std::uint32_t demoTimeOverlayTick_ = 0;
    bool demoTimeOverlayTickSet_ = false;
    // Registered with the HTTP transfers while a demo is recorded or played.
    std::unique_ptr<DemoTransferRelay> demoTransferRelay_;
    // The time the program sees while a demo is recorded or played, installed as the clock
    // from the demo's start to the application's end.
    std::unique_ptr<DemoClock> demoClock_;
    std::unique_ptr<platform::ScopedClock> demoClockInstalled_;
    // The music player as a demo has it (musicInterface, once sound has started), or null.
    DemoMusicInterface* demoMusic_ = nullptr;
};

}  // namespace Lumo
