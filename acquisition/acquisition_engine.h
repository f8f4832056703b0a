// The acquisition program's engine: its state, the start and close of the program, the
// demodulation of every input block into one value per channel with its texts, bar and
// noise, the power check and the carrier auto-start. The main window shows what it says.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/acquisition_files.h"
#include "acquisition/demodulation.h"
#include "acquisition/level_scale.h"
#include "acquisition/recording.h"
#include "acquisition/regime.h"
#include "acquisition/start_folder_lock.h"
#include "common/clock.h"
#include "common/errors.h"
#include "common/paths.h"
#include "platform/dialogs.h"
#include "platform/sound_input.h"

namespace vk7 {

// The box commands.
inline constexpr uint8_t kCommandPairAB = 0;
inline constexpr uint8_t kCommandPairCD = 64;
inline constexpr uint8_t kCommandReferenceVoltage = 192;
inline constexpr uint8_t kCommandReferenceZero = 128;

// Where the engine hands over to the box command link. Each does nothing until that part
// of the program is connected.
class AcquisitionHooks {
public:
    virtual ~AcquisitionHooks() = default;
    // Box commands: 0 pair AB, 64 pair CD, 192 reference voltage, 128 reference zero.
    virtual void sendBoxCommand(uint8_t command) { (void)command; }
    virtual void createServiceThread() {}
    virtual void endServiceThread() {}
    // Whether every command sent so far has been played out (nothing is pending or still
    // in the device's buffers), or can no longer be (the output was lost).
    virtual bool commandsPlayed() const { return true; }
    // On the GUI thread, every second: reports an output lost meanwhile.
    virtual void checkOutput() {}
    // A note on the command output for the diagnostics (its device buffer), or nothing.
    virtual std::string outputNote() const { return {}; }
};

// What the main window shows for one channel.
struct ChannelDisplay {
    std::string valueText;      // Label1 / Label2: "  12.3 мВ"
    std::string adcText;        // Label9 / Label10: the amplitude in ADC units
    std::string frequencyText;  // Label6 / Label8: "   20.05 кГц"
    std::string noiseText;      // Label14 / Label15: " 0.1234 %"
    std::string progressText;   // Label12 / Label13: "   1.25/ 30.00 мин" while recording
    int barWidth = 0;           // the level bar, pixels from the left
    bool barRed = false;        // red above 0 V, blue otherwise
    bool barShown = false;      // channel 2 shows no bar while it is switched off
};

// The state of the acquisition program, owned by the main window.
struct AcquisitionState {
    ProgramSettings settings = defaultProgramSettings();
    VoltageCalibration calibration;
    bool channelPairAB = true;
    std::array<double, 2> fullScaleVolts{1.5625, 1.5625};
    int levelWidth = 277;
    int levelHeight = 29;
    std::array<double, 2> levelScale{277 / kLevelFullScaleVolts, 277 / kLevelFullScaleVolts};
    bool diagnosticsShown = false;
    std::array<bool, 2> blinkPhase{false, false};
    std::array<int, 2> polarity{0, 0};

    // Demodulation.
    std::array<double, 2> measuredVolts{0, 0};
    std::array<double, 2> periodMs{0, 0};
    int noiseCount = 0;
    std::array<double, 2> noiseSum{0, 0};
    std::array<double, 2> noiseSumSq{0, 0};
    bool firstBufferDone = false;
    int calibrationState = 0;  // 0 normal, 1 setup, 2 on the reference, 3 on the zero
    int calibrationBufferCount = 0;
    std::array<uint16_t, 2> ampPlus{0, 0};
    std::array<uint16_t, 2> ampZero{0, 0};

    std::array<ChannelDisplay, 2> display;

    // The setup panel of the voltage calibration: the group boxes' captions (the pair, or
    // the reference connected) and which zero-correction buttons A..D may be pressed.
    std::array<std::string, 2> groupCaption;
    std::array<bool, 4> correctionEnabled{true, true, false, false};

    // The sound input's health, shown with the diagnostics: how it was opened, blocks lost
    // since the start, and per channel the blocks lost in its running or last recording
    // (each lost block is a point missing from that recording).
    std::string inputHow;
    uint64_t lostBlocks = 0;
    std::array<uint64_t, 2> recordingLost{0, 0};
    std::array<bool, 2> countingLoss{false, false};

    // The regime grid of the current pair (names, record times and polarities are in
    // `settings` and `polarity`).
    RegimeState regime;

    // The zero correction in force for channel 1 or 2 (A/B in pair AB, C/D in pair CD).
    double zeroCorrection(int channel) const;
};

class AcquisitionEngine : public SoundInputReceiver {
public:
    struct Environment {
        StartFolder start;
        SoundInput& input;
        Dialogs& dialogs;
        const Clock& clock;
        std::function<void(int milliseconds)> sleep;
    };

    explicit AcquisitionEngine(Environment env, AcquisitionHooks* hooks = nullptr);
    ~AcquisitionEngine() override;

    // The text of the error box for a failure (the window passes the program's own).
    void setErrorText(std::function<std::string(const std::exception&)> describe) { describe_ = std::move(describe); }
    // Called after every block has been processed (the window repaints then).
    void setBlockObserver(std::function<void()> observer) { observer_ = std::move(observer); }
    void setHooks(AcquisitionHooks* hooks);

    // The main window's creation: reads calibrvk and vk7.dat, opens the input at the
    // file's rate, sets the level scales for images of `levelWidth` x `levelHeight`.
    // Messages raised here wait for showStartMessages(). When another program runs in the
    // start folder already, it says so at once and does nothing else (startRefused()).
    void create(int levelWidth, int levelHeight);
    // Another program runs in the start folder: this one touched nothing and ends; its
    // close and destruction do nothing.
    bool startRefused() const { return refused_; }
    // Shows the messages raised while the program started (once the main window is up).
    void showStartMessages();
    // The main window's close: asks before stopping running recordings (false: the user
    // refused and nothing changed), closes the input and writes the settings files.
    bool close();
    // The main window's destruction: ends the command output once the commands sent have
    // been played (the link bounds that wait).
    void destroy();

    // SoundInputReceiver: one full block; it is always handed back, whatever happens.
    void blockFilled(const int16_t* frames, int frameCount) override;
    void inputFailed(const std::string& what) override;

    void inputStalled(const std::string& what) override;

    // One block of 2048 interleaved stereo frames.
    void processInputBuffer(const int16_t* frames);

    // The line of the diagnostics on the input: how it was opened and what was lost.
    std::string inputDiagnosticsText() const;
    // The diagnostics on the command output: a note when its device holds more than two
    // buffers, else nothing.
    std::string outputDiagnosticsText() const;

    // A message box for the engine, its hooks and the windows. Raised while a block is
    // processed, it is shown once the block has been handed back, so that the input goes on
    // under it; raised while a box is up, it comes when that box is closed: one box at a time.
    void message(MessageKind kind, const std::string& caption, const std::string& text);
    // The box for a failure of an action: files below the start folder are named as the
    // program writes its paths (\data\kanal1\h1a.hrm).
    void reportFailure(const std::exception& e);
    // Runs an action of a window; a failure is reported as above ("Неизвестная ошибка" for an
    // exception of no known kind) instead of escaping into the event loop. False when it
    // failed.
    bool guarded(const std::function<void()>& action);
    std::string describe(const std::exception& e) const;
    // A file or folder below the start folder as the messages write it ("\data\kanal1\h1a.hrm");
    // any other path as it is.
    std::string shownPath(const fs::path& path) const;
    // The failure with its path as shownPath() writes it.
    IoError shownError(const IoError& io) const;

    // F10 / F11 and the start tone; a channel that records already goes on (true). While the
    // calibration's setup is open, after the input stopped, with a record time of 0 or a data
    // folder name that no recording can go to, nothing starts and the user is told why
    // (false). Throws IoError when the file cannot be created (nothing records then).
    bool startRecording(int channel);
    // The stop buttons and the planned count: the file gets its comment and its .hrm name; a
    // file without a point is removed. A finish that fails is said in one box with the other
    // failures alike of the same block or of stopAllRecordings().
    void stopRecording(int channel);
    void stopAllRecordings();
    bool isRecording(int channel) const;
    const ChannelRecording& recording(int channel) const { return recordings_[size_t(channel - 1)]; }
    // The calibration and the pair switch wait while any channel records.
    bool anyRecording() const { return isRecording(1) || isRecording(2); }

    // The preview of the channel's current or last file, read again (Timer1, the views).
    void loadPreview(int channel);
    const ChannelPreview& preview(int channel) const { return previews_[size_t(channel - 1)]; }

    // The regime grid, its files and methods.
    RegimeEditor& regime() { return regime_; }
    // Labels the channels of the current pair, sends its box command and loads its regime.
    void switchChannelPair();
    // The main pair switch: saves the pair, then switches to the other one. False (and
    // nothing done) while a channel records.
    bool togglePairSaving();
    // "Канал А" / "Канал В" or "Канал C" / "Канал D".
    std::string channelLabel(int channel) const;
    void togglePolarity(int channel) { regime_.togglePolarity(channel); }

    // Record-time editor of channel 1 or 2.
    std::string recordTimeEditText(int channel) const;
    void acceptRecordTime(int channel, const std::string& text);

    // The voltage calibration's setup panel. Once the input has stopped, nothing is measured:
    // the setup, the cycle and the zero corrections are refused and the user is told why.
    // "Калибровка": the setup (state 1); the reference voltage for its editor, or nothing.
    std::optional<std::string> openCalibration();
    // Esc in the editor (`anyState`) or "X" (state 1 only): normal operation with pair AB;
    // false when nothing changed.
    bool leaveCalibration(bool anyState);
    // "+" and "0": the box connects its reference voltage or its reference zero.
    void connectReference();
    void connectZero();
    // "Калибр": starts the cycle with the reference voltage typed; a value of 0.1 V or
    // less is refused with a message and the setup stays open.
    void startCalibrationCycle(const std::string& referenceText);
    // "AB" / "CD": the current pair's regime is saved, the other one loaded; refused while
    // a channel records or a cycle runs.
    bool selectChannelPair(bool ab);
    // "A".."D" (physical channel 0..3): the zero correction from the shown voltage, only
    // for a channel of the current pair.
    bool takeZeroCorrection(int physical);
    // Whether "Калибровка", "+", "0" and "Калибр" may be pressed: no channel records.
    bool calibrationAllowed() const { return !anyRecording(); }
    // Whether "AB" and "CD" may be pressed: no channel records and no cycle runs.
    bool pairSwitchAllowed() const;
    // The end of a cycle: the lines from the captured amplitudes, or a message.
    void computeCalibration();

    void toggleDiagnostics();
    void toggleChannel2();
    // Timer1: flips the recording markers' blink phase and looks at the command output.
    void timerTick();

    const LevelScaleGeometry& levelScale(int channel) const { return scales_[size_t(channel - 1)]; }
    const ChannelDisplay& display(int channel) const { return state_.display[size_t(channel - 1)]; }
    AcquisitionState& state() { return state_; }
    const AcquisitionState& state() const { return state_; }
    const StartFolder& start() const { return env_.start; }
    Dialogs& dialogs() const { return env_.dialogs; }

    // The time correction of a channel view: the marks in seconds and the true length typed
    // in minutes rescale the points per second (written to vk7.dat at the close). A refused
    // stretch changes nothing and says so; false then.
    bool correctTimeScale(double startSec, double endSec, const std::string& trueMinutesText);
    // Whether the input opened; the error kind when it did not.
    SoundOpenError inputError() const { return inputError_; }
    // The input stopped for good while the program ran (the device was lost).
    bool inputLost() const { return inputLost_; }

private:
    // The boxes the engine and its regime editor show and wait for themselves (the close
    // question, a typed value refused): while one is up, the engine's messages wait for it as
    // for a box of the queue, and come once it has been answered.
    class OwnBoxes : public Dialogs {
    public:
        explicit OwnBoxes(AcquisitionEngine& engine) : engine_(engine) {}
        Answer message(const MessageRequest& request) override;
        std::optional<fs::path> openOne(const FileDialogRequest& request) override;
        std::vector<fs::path> openSeveral(const FileDialogRequest& request) override;
        std::optional<fs::path> saveAs(const FileDialogRequest& request) override;
        bool printSetup(Printer& printer) override;

    private:
        template <class Show>
        auto shown(Show show);
        AcquisitionEngine& engine_;
    };
    // Why a message is shown, where one cause may raise more than one.
    enum class Cause { Other, NoSound };
    struct PendingMessage {
        MessageRequest request;
        Cause cause = Cause::Other;
    };
    void queueMessage(MessageRequest r, Cause cause);
    // Shows the waiting messages one after the other, unless a box is up already (its
    // caller shows them when it closes).
    void showPendingMessages();
    // The letter of channel 1 or 2 in the current pair: А, В, C or D.
    std::string channelLetter(int channel) const;
    // The start tone's start: tried once per tone; a failure is reported once and the other
    // channel's block goes on.
    void startByTone(int channel);
    // A recording stopped by a failure (a point that cannot be written, the input lost):
    // finished at once with the points written where the disk allows it (else it stays .hr,
    // whole, and the next start finishes it); a file without a point goes. Returns the
    // sentence that says so, for the failure's box.
    // `cause` is the failure that stopped it, when there is one: a finish failing alike is
    // not said again; any other failure of the finish is said.
    std::string stopAfterFailure(int channel, const std::optional<IoError>& cause = std::nullopt);
    // The file of a recording without a point goes.
    void removeEmptyRecording(ChannelRecording& r);
    // After the input has stopped: says that `what` ("калибровка не начата.") and true.
    bool refusedAfterLoss(const std::string& what);
    // The failed writes and finishes collected in one box.
    void reportWriteFailures();
    void loadSettingsFiles();
    void writeSettingsFiles();
    void startSoundInput();
    void processChannel(int channel, const ChannelScan& scan);
    void finishNoiseWindow();
    void writePoint(int channel, int16_t point);
    // Where a recording's start and finish are seen: the input blocks lost in between are
    // counted for it, and at its end a loss is reported once ("При записи потеряно 3
    // точки"). Calling either twice does no harm.
    void recordingStarted(int channel);
    // Returns the sentence on the points lost ("При записи потеряно 3 точки"), or nothing.
    std::string recordingFinished(int channel);
    // "Файл \data\k1\h1a.hr (N точек) не удалось закончить: ..." for a recording whose
    // finish failed.
    std::string unfinishedFileText(const ChannelRecording& r) const;
    // At the start: finishes the recordings cut short in the data folders of both pairs'
    // regimes and says once which files it finished.
    void finishInterruptedRecordings();
    // Takes the input's lost blocks since the last look into the counts.
    void takeLostBlocks();

    Environment env_;
    AcquisitionHooks defaultHooks_;
    AcquisitionHooks* hooks_;
    OwnBoxes ownBoxes_{*this};
    AcquisitionState state_;
    std::array<ChannelRecording, 2> recordings_;
    std::array<ChannelPreview, 2> previews_;
    RegimeEditor regime_;
    std::array<LevelScaleGeometry, 2> scales_;
    std::function<std::string(const std::exception&)> describe_;
    std::function<void()> observer_;
    SoundOpenError inputError_ = SoundOpenError::None;
    bool inputOpen_ = false;
    bool deferMessages_ = false;
    std::vector<MessageRequest> startMessages_;
    bool inBlock_ = false;
    std::vector<PendingMessage> pending_;
    bool showing_ = false;
    // The points of a block that could not be written: what failed and what became of the
    // channel's recording.
    struct WriteFailure {
        std::optional<IoError> io;  // none for another failure
        std::string text;             // the failure's own text otherwise
        std::string stopped;
    };
    std::vector<WriteFailure> writeFailures_;
    // Within a block or a stop of all recordings: failures wait for one box at its end.
    bool collectingFailures_ = false;
    // A start by the tone failed: not tried again until the tone has ended.
    std::array<bool, 2> toneStartFailed_{false, false};
    // Sound (a carrier above the power threshold) since the power check's warning.
    bool soundSincePowerWarning_ = false;
    // The input has stopped for good (reported once).
    bool inputLost_ = false;
    uint64_t lostSeen_ = 0;
    bool stallReported_ = false;
    bool powerWarned_ = false;
    bool blockErrorReported_ = false;
    // Held from the start to the close: one program per start folder.
    StartFolderLock folderLock_;
    bool refused_ = false;
    // A settings file that exists but could not be read is not overwritten at close.
    bool keepSettingsFile_ = false;
    bool keepCalibrationFile_ = false;
};

}  // namespace vk7
