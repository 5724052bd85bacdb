// SPDX-License-Identifier: MIT
// Every text the front ends show about the board and the run: the window's Japanese,
// byte for byte, and the English that lamero-capture writes beside it. UTF-8.
#pragma once

#include <iterator>
#include <optional>
#include <string>

#include "config/configure.h"
#include "session/ftdi_cable_name.h"
#include "session/held_cable.h"
#include "session/session.h"

enum class Text {
    ConnectBoard,          // panel 0 at start-up
    ErrorCaption,          // caption of the error boxes
    PortNotOpen,           // box: no printer port could be opened
    PortOpened,            // panel 2
    XcfFound,              // panel 0: the chain holds the FPGA and the XCF
    FpgaFound,             // panel 0: the FPGA alone
    NotSupported,          // box
    NoDevice,              // caption and panel 0: nothing answers, or a device not supported
    CheckWiring,           // box: nothing answers
    Configure,             // box: the FPGA is blank
    BlankCaption,          // caption
    NotConfigured,         // panel 0 after the blank box
    NotWorking,            // box and panel 0: another design
    Recognised,            // panel 2: the detection passed
    Ready,                 // panel 2: the coefficients are in the board
    TransformingTestWave,  // panel 2
    TransformingAd,        // panel 2
    NotDone,               // box and panel 2: the transform never finished
    // The XVC cable; %1 is the server's address, %2 the highest TCK in MHz.
    XvcConnected,        // panel 2
    XvcNoCommunication,  // panel 2 after a failure
    XvcUnreachable,      // box: the failure, by kind
    XvcTimeout,
    XvcStalled,
    XvcClosed,
    XvcMalformed,
    XvcVectorTooSmall,
    XvcTckTooFast,
    XvcInterrupted,
    // The FTDI cable; %1 is the cable's name, %2 the highest TCK in MHz.
    FtdiOpened,           // panel 2
    FtdiNoCommunication,  // panel 2 after a failure
    FtdiNoDriver,         // box: the failure, by kind
    FtdiNoDevice,
    FtdiBusy,
    FtdiPermissionDenied,
    FtdiNoMpsse,
    FtdiLost,
    FtdiTckTooFast,
    FtdiNotSynchronised,
    // Configuring the board; %1 is the .bit file's name unless said otherwise.
    ConfigCaption,         // caption of the configuration's boxes and progress
    ConfigFileUnreadable,  // the file checks, before the board is touched
    ConfigFileFolder,
    ConfigFileNotAFile,
    ConfigFileTooLarge,
    ConfigNotBitFile,
    ConfigFileCut,
    ConfigWrongPart,  // %2: the part the file names
    ConfigNoSyncWord,
    ConfigNoFpga,  // the chain, before the board is touched
    ConfigNoFlash,
    ConfigTooLargeForFlash,
    ConfigNeedsJtagClock,  // a CCLK start-up through JTAG
    ConfigNeedsCclk,       // a JTAG-clock start-up into the flash
    ConfigCableCannot,
    ConfigNotCleared,  // how it ended
    ConfigCrcError,
    ConfigNotDone,
    ConfigEraseFailed,
    ConfigProgramFailed,
    ConfigVerifyFailed,  // %1: the byte of the bitstream
    ConfigWriteProtected,
    ConfigCancelledBlank,  // what a cancel left
    ConfigCancelledReloaded,
    ConfigCancelledFlashIncomplete,
    ConfigCancelledFlashUnverified,
    ConfigFpgaDone,
    ConfigFlashDone,
    ConfigStepLoad,  // the progress's steps
    ConfigStepErase,
    ConfigStepProgram,
    ConfigStepVerify,
    ConfigStepStart,
    // The window: its title, controls and the option groups' titles and items.
    ApplicationTitle,  // caption of the program's own boxes
    WindowTitle,
    StartButton,
    StopButton,
    // Buttons a toolkit would otherwise label in its own language.
    CancelButton,  // the progress dialog's
    YesButton,     // the yes/no boxes'
    NoButton,
    OkButton,          // the cable dialog's
    WindowNotCreated,  // box: the main window could not be made (the system's reason below)
    SampleRateGroup,
    Rate1k,
    Rate2k,
    Rate5k,
    Rate10k,
    Rate20k,
    Rate50k,
    Rate100k,
    WindowGroup,
    Rectangular,
    Hanning,
    Hamming,
    Gauss,
    SourceGroup,
    SourceAd,
    SourceSine,
    SourcePwm,
    SourceTriangle,
    SourceAm,
    SourceFm,
    SourceNoise,
    PortGroup,
    Port378,
    Port278,
    Port3BC,
    PassRate,  // panel 3: %1 is the passes per second with six decimals
    // The spectrum's context menu.
    PeakHold,
    ClearPeak,
    DecayMenu,
    DecayOff,
    Decay10,
    Decay30,
    AverageMenu,
    AverageOff,
    Average4,
    Average16,
    Average64,
    Exponential,
    Freeze,
    SingleShot,
    Level,
    SaveCsv,
    SavePng,
    Copy,
    Record,
    Waterfall,
    // The marker above the plot; %1 is a number.
    MarkerPeak,
    MarkerPeakDecay,
    MarkerAverage,
    MarkerExponential,
    MarkerRecording,
    // Export and recording.
    NoFrameToSave,  // box
    SaveCsvCaption,
    CsvFilter,
    SavePngCaption,
    PngFilter,
    RecordCaption,
    NpyFilter,
    NotSaved,          // box, above the reason
    RecordNotStarted,  // box
    RecordNotSaved,    // box
    Recording,         // panel 2: %1 is the file's name
    Recorded,          // panel 2: %1 the file's name, %2 the frames
    RecordAborted,     // panel 2 and box
    WaterfallTitle,    // %1 is the application's title
    // Configuring the board from the window.
    ConfigureOffer,  // yes/no after the box for a blank FPGA or another design
    ConfigureMenu,   // the context menu's entry
    OpenBitCaption,  // the open dialog
    BitFilter,
    WriteFlashToo,      // yes/no: the XCF as well, for every power-up
    ConfigCableFailed,  // box: the cable failed midway
    // The cable dialog (the context menu's entry).
    CableMenu,
    CableCaption,
    // The three choices: the printer port (PortGroup's text), then these.
    CablePortBase,  // Windows: the printer-port card's base beside the first
    CableFtdi,
    CableXvc,
    CableNoFtdiDevice,  // the device list when it is empty; %1 the library's reason
    CableInvalid,       // box: %1 what is wrong with the choice
    // The measurements: menu entries, the panel's labels, the markers' read-outs.
    MeasurePanel,
    Marker1,
    Marker2,
    ZoomMenu,
    ZoomIn,
    ZoomOut,
    LevelZoomIn,
    LevelZoomOut,
    ZoomReset,
    FlatTopWindow,  // the windows for measuring, beside the window group's four
    BlackmanHarrisWindow,
    MeasureFundamental,  // %1 the frequency, %2 the level with its unit
    MeasureNone,
    NoiseDensity,   // %1 the density with its unit before "/Hz"
    BandPower,      // %1 the band's power with its unit, between the markers
    MarkerReadout,  // %1 the frequency, %2 the level with its unit
    DeltaReadout,   // %1 the frequency apart, %2 the level apart
    // Levels in real units, band power over a span, min hold and the reference trace.
    LevelUnitMenu,
    UnitPlotDb,
    UnitDbfs,
    UnitDbv,
    UnitDbm,
    FullScaleMenu,
    FullScalePrompt,  // %1 the present full scale
    FullScaleInvalid,
    BandSpanMenu,
    BandSpanPrompt,
    BandSpanInvalid,
    BandSpanPower,      // %1 the span in Hz, %2 the power with its unit
    NoiseDensityVolts,  // %1 in V/sqrt(Hz) with its prefix
    MinHold,
    MarkerMin,
    ReferenceMenu,
    StoreReference,
    ClearReference,
    DifferenceTrace,
    LoadReference,
    SaveReference,
    NoReference,
    ReferenceNotLoaded,
    MarkerReference,
    MarkerDifference,
    LastText = MarkerDifference,
};
inline constexpr int TextCount = static_cast<int>(Text::LastText) + 1;

// The window's text.
const char* Japanese(Text text);
// lamero-capture's text for the same.
const char* English(Text text);

// "HOST:PORT" as it is written in xvc://: an IPv6 host in brackets.
std::string XvcAddressText(const std::string& host, std::uint16_t port);
// The text with %1 replaced by first and %2 by second.
std::string Fill(const char* text, const std::string& first, const std::string& second = {});
// The window's box for a failed XVC cable: what failed at address, and the cable's own
// words (why) on a line of their own in brackets.
std::string XvcFailureText(XvcFailure failure, const std::string& address, const std::string& why);
// The cable a held-cable description names, as the texts show it: the XVC server's
// "HOST:PORT", or the FTDI cable's name.
std::string HeldCableName(const BoardDescription& board);
// Panel 2 once the held cable is open, and once it has failed.
Text HeldCableOpenedText(const BoardDescription& board);
Text HeldCableNoCommunicationText(const BoardDescription& board);
// The box for a held cable that failed (XvcFailureText or FtdiFailureText); english:
// lamero-capture's line, which for XVC is "XVC cable HOST:PORT: " and the cable's words.
std::string HeldCableFailureText(const HeldCable& cable, const BoardDescription& board,
                                 bool english = false);
// The text for a failed FTDI cable (FtdiFailure::None has none: FtdiLost stands in).
Text TextFor(FtdiFailure failure);
// The box for a failed FTDI cable: what failed with the cable named, and the cable's own
// words (why) on a line of their own in brackets; in English for lamero-capture, one line.
std::string FtdiFailureText(FtdiFailure failure, const std::string& cable, const std::string& why,
                            bool english = false);

// How the window shows a detection's outcome. Panel 0 shows chain once the chain is
// recognised (also when a later step failed); then the box, and once it is dismissed
// panel 0 shows status. NoPort and CableFailed have neither: the front end reports them
// with the open's or the cable's own texts.
struct DetectionTexts {
    std::optional<Text> chain;
    std::optional<Text> box;
    Text caption = Text::ErrorCaption;
    Text status = Text::NoDevice;
};
DetectionTexts TextsFor(const StartOutcome& outcome);

// What shows a detection to the user: a modal box (OK only) and status panel 0.
class DetectionReporter {
  public:
    virtual ~DetectionReporter() = default;
    virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
    virtual void SetBoardStatus(const std::string& text) = 0;
};

// Shows the outcome as TextsFor says. True when the board was found.
bool ReportDetection(const StartOutcome& outcome, DetectionReporter& window);

// What a file check found, with the file's name for %1 (and the part it names for %2).
Text TextFor(BitFileProblem problem);
// How a configuration ended; none for a cable that failed (the cable's own texts say why).
std::optional<Text> TextFor(const ConfigOutcome& outcome, ConfigTarget target);
// The step the progress shows.
Text TextFor(ConfigStep step);
