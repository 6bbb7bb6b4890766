#pragma once
// The main window's own members in declaration order, for its copy and its
// streaming: X(object with CopyFrom and streaming), I(32-bit), R(real),
// T(text), S(skipped: locks, references the object owns or does not own).
// The features' members (sections of the header) are not listed here.

// clang-format off
#define RG_MAINWINDOW_MEMBERS(X, I, R, T, S) \
    I(RenamePanelShown) X(PermanentDeleteButton) X(SubfolderPopup) X(PathReadButton) X(DirectoryTree) X(PathBox) \
    X(TypeCombo) X(ConflictPanel) X(ConflictCloseButton) X(SourceLabel) X(DontAskAgainCheck) X(TargetLabel) \
    X(ConflictTitleLabel) X(OverwriteButton) X(AutoRenameButton) X(SkipButton) \
    X(DuplicateFilterTab) X(SampleDedupCheck) X(CacheCombo) X(DuplicateListingCombo) X(SimilarityCombo) \
    X(DuplicateTextSwitch) X(DuplicateNameSwitch) X(DuplicateSizeSwitch) X(DuplicateMd5Switch) X(DuplicateOffSwitch) \
    X(DuplicateSwitchStrip) \
    X(TimeFilterTab) X(CompareCombo) X(EndTimeCombo) X(StartTimeCombo) X(AccessTimeSwitch) X(ModifiedTimeSwitch) \
    X(CreatedTimeSwitch) X(TimeOffSwitch) X(TimeSwitchStrip) \
    X(LengthFilterTab) X(StripBlanksCheck) X(StripHtmlCheck) X(LengthCombo) X(UnitCombo) X(NameLengthSwitch) \
    X(TextLengthSwitch) X(FileSizeSwitch) X(LengthOffSwitch) X(LengthSwitchStrip) \
    X(TextFilterTab) X(NameAndTextSwitch) X(TextContentSwitch) X(FileNameSwitch) X(MatchModeCombo) X(PasteButton) \
    X(KeywordsCombo) X(TextOffSwitch) X(TextSwitchStrip) \
    X(ExportButton) X(CopyNamesButton) X(CopyPathsButton) X(ReadButton) X(LocateButton) X(OpenButton) \
    X(CopyToButton) X(MoveToButton) X(DeleteButton) X(SelectAllButton) \
    X(PatternCombo) X(StartReadButton) X(WalkDepthCombo) X(FileList) X(FileListLabel) X(Banner) X(IgnoreCaseCheck) \
    X(TextSwitchGroup) X(LengthSwitchGroup) X(TimeSwitchGroup) X(DuplicateSwitchGroup) S(RenamePage) \
    I(TextFilterKind) I(LengthFilterKind) I(TimeFilterKind) I(DuplicateKind) T(DirectoryTreeDefaultPath) \
    I(FirstColumnWidth) I(ConflictChoice) I(KeepConflictChoice) I(TransferStopRequested) \
    I(DeleteStopRequested) I(ListActionStopRequested) S(NotepadWindow) X(ReadingWalker) X(KeywordList) \
    I(AllKeywords) I(NoKeyword) R(LengthLow) R(LengthHigh) X(TimeFrom) X(TimeTo) I(FilterPanelShown) \
    I(ReReadPending) X(MatchedCandidates) I(SampleCacheMode) X(ComparisonPool) S(ResultLock) S(FeatureLock) \
    S(ListLock) X(SampleOffsets) X(SampleLengths) X(SampleCounts) T(SampleCacheFile) T(SampleCacheText) \
    S(CacheLock) X(FilterRegex) X(Md5Counts) X(Md5FirstPath) X(SizeCounts) X(SizeFirstPath) \
    X(DuplicateCandidates) X(StatisticsWindow) I(GatherCopies) X(GatherWalker) T(GatherFolder) I(GatherState) \
    I(GatheredCount) X(PendingReadItems) T(SubfolderBase)
// clang-format on
