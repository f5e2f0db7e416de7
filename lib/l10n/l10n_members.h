/*
 * Holds the member list as macros that expand to nothing until a user passes in macros of its own;
 * each entry then becomes one call of the macro passed, so several pieces of code can be generated
 * from the same list. Text and Count are bare tokens here and get their meaning from that macro.
 * Each list is one logical line joined by backslashes: a new entry needs one unless it is the
 * last, and a `//` comment inside would swallow all entries after it, because lines are joined
 * before comments are removed.
 */
#pragma once

// Every member of the message catalogue. This list and app_en.json describe the same
// members; the catalogue tests keep the two in step.
//
// QUILLORA_L10N_TEXTS(X): X(accessor, key) for each plain text. The accessor is the key,
// with an underscore appended where the key is a C++ keyword (`delete_`, `export_`).
// QUILLORA_L10N_MESSAGES(M1, M2, M3): Mn(key, type1, name1, ...) for each message with
// n parameters, in the order the callers pass them; the type is Text or Count.

#define QUILLORA_L10N_TEXTS(X) \
    X(search, search) \
    X(searchNotes, searchNotes) \
    X(clear, clear) \
    X(filterByTags, filterByTags) \
    X(expand, expand) \
    X(collapse, collapse) \
    X(vaultLockProject, vaultLockProject) \
    X(compactView, compactView) \
    X(detailedView, detailedView) \
    X(dailyDigest, dailyDigest) \
    X(editContext, editContext) \
    X(floatingBubble, floatingBubble) \
    X(importAudio, importAudio) \
    X(importText, importText) \
    X(settings, settings) \
    X(viewSynthesis, viewSynthesis) \
    X(noRecordingsYet, noRecordingsYet) \
    X(tapButtonToStart, tapButtonToStart) \
    X(emptyStateTipRecord, emptyStateTipRecord) \
    X(emptyStateTipRecordDesc, emptyStateTipRecordDesc) \
    X(emptyStateTipBubble, emptyStateTipBubble) \
    X(emptyStateTipBubbleDesc, emptyStateTipBubbleDesc) \
    X(emptyStateTipImportDesc, emptyStateTipImportDesc) \
    X(coachMarkMicrophone, coachMarkMicrophone) \
    X(tapToRecord, tapToRecord) \
    X(recording, recording) \
    X(realtimeTranscriptionLive, realtimeTranscriptionLive) \
    X(recordDesktopHotkeyHint, recordDesktopHotkeyHint) \
    X(savedToInbox, savedToInbox) \
    X(savedToTrash, savedToTrash) \
    X(postRecordingTranscribing, postRecordingTranscribing) \
    X(autoTranscribeMissingKey, autoTranscribeMissingKey) \
    X(transcriptionNotConfigured, transcriptionNotConfigured) \
    X(transcriptionNotConfiguredDesc, transcriptionNotConfiguredDesc) \
    X(openSettings, openSettings) \
    X(invalidApiKey, invalidApiKey) \
    X(serverError, serverError) \
    X(tooManyRequests, tooManyRequests) \
    X(unsupportedAudioFormat, unsupportedAudioFormat) \
    X(whisperModelNotDownloaded, whisperModelNotDownloaded) \
    X(aiSummaryLabel, aiSummaryLabel) \
    X(rewriteInStyle, rewriteInStyle) \
    X(selected, selected) \
    X(selectAll, selectAll) \
    X(merge, merge) \
    X(movedTo, movedTo) \
    X(copiedToClipboard, copiedToClipboard) \
    X(rewriteNoTranscript, rewriteNoTranscript) \
    X(unknownError, unknownError) \
    X(mergeNeedsTwoNotes, mergeNeedsTwoNotes) \
    X(mergeWarningTitle, mergeWarningTitle) \
    X(continueAnyway, continueAnyway) \
    X(mergeNotesTitle, mergeNotesTitle) \
    X(mergingNotes, mergingNotes) \
    X(importTextHint, importTextHint) \
    X(editContextHint, editContextHint) \
    X(editContextPlaceholder, editContextPlaceholder) \
    X(contextSaved, contextSaved) \
    X(exportProjectDialogTitle, exportProjectDialogTitle) \
    X(exportAsZipDesc, exportAsZipDesc) \
    X(shareAsText, shareAsText) \
    X(shareAsTextDesc, shareAsTextDesc) \
    X(exportingProject, exportingProject) \
    X(vaultProjectLocked, vaultProjectLocked) \
    X(vaultProjectLockedDesc, vaultProjectLockedDesc) \
    X(vaultUnlockProject, vaultUnlockProject) \
    X(vaultBiometricUnlock, vaultBiometricUnlock) \
    X(searchTags, searchTags) \
    X(noTagsYet, noTagsYet) \
    X(noMatchingTags, noMatchingTags) \
    X(confirm, confirm) \
    X(windowMinimize, windowMinimize) \
    X(windowMaximize, windowMaximize) \
    X(windowRestore, windowRestore) \
    X(trayHintTitle, trayHintTitle) \
    X(trayHintBody, trayHintBody) \
    X(add, add) \
    X(color, color) \
    X(rename, rename) \
    X(noteDetail, noteDetail) \
    X(scratchpadProjectName, scratchpadProjectName) \
    X(noProjectLabel, noProjectLabel) \
    X(previousNote, previousNote) \
    X(nextNote, nextNote) \
    X(moreOptions, moreOptions) \
    X(playRecording, playRecording) \
    X(pauseRecording, pauseRecording) \
    X(skipBack10, skipBack10) \
    X(skipForward10, skipForward10) \
    X(ttsReadAloud, ttsReadAloud) \
    X(ttsStopReading, ttsStopReading) \
    X(ttsReadTranscript, ttsReadTranscript) \
    X(ttsReadSummary, ttsReadSummary) \
    X(ttsNoProvider, ttsNoProvider) \
    X(ttsNoContent, ttsNoContent) \
    X(pin, pin) \
    X(unpin, unpin) \
    X(moveToProject, moveToProject) \
    X(archive, archive) \
    X(unarchive, unarchive) \
    X(export_, export) \
    X(createTask, createTask) \
    X(deleteAudio, deleteAudio) \
    X(moveToTrash, moveToTrash) \
    X(restoreFromTrash, restoreFromTrash) \
    X(deletePermanently, deletePermanently) \
    X(notePinned, notePinned) \
    X(noteUnpinned, noteUnpinned) \
    X(noteArchived, noteArchived) \
    X(noteUnarchived, noteUnarchived) \
    X(noteMoved, noteMoved) \
    X(movedToTrash, movedToTrash) \
    X(restoredFromTrash, restoredFromTrash) \
    X(delete_, delete) \
    X(deleteNoteMessage, deleteNoteMessage) \
    X(deleteAudioTitle, deleteAudioTitle) \
    X(deleteAudioMessage, deleteAudioMessage) \
    X(audioDeleted, audioDeleted) \
    X(deleted, deleted) \
    X(titleSaved, titleSaved) \
    X(transcribed, transcribed) \
    X(keepAudioForever, keepAudioForever) \
    X(transcript, transcript) \
    X(edit, edit) \
    X(refresh, refresh) \
    X(retranscribeWithSpeakers, retranscribeWithSpeakers) \
    X(editTranscript, editTranscript) \
    X(doubleClickToEdit, doubleClickToEdit) \
    X(noTranscriptYet, noTranscriptYet) \
    X(useButtonBelowToTranscribe, useButtonBelowToTranscribe) \
    X(transcribeToText, transcribeToText) \
    X(waitingInQueue, waitingInQueue) \
    X(transcribing, transcribing) \
    X(summarizing, summarizing) \
    X(generatingTags, generatingTags) \
    X(transcriptionQueued, transcriptionQueued) \
    X(audioNotFound, audioNotFound) \
    X(transcriptCopied, transcriptCopied) \
    X(transcriptSaved, transcriptSaved) \
    X(aiSummarization, aiSummarization) \
    X(summarize, summarize) \
    X(generatingSummary, generatingSummary) \
    X(tapToSummarize, tapToSummarize) \
    X(transcribeFirstToSummarize, transcribeFirstToSummarize) \
    X(transcribeFirst, transcribeFirst) \
    X(saved, saved) \
    X(configureLlmApiKey, configureLlmApiKey) \
    X(rewritingInStyle, rewritingInStyle) \
    X(tags, tags) \
    X(addTags, addTags) \
    X(tapToAddTags, tapToAddTags) \
    X(generateTags, generateTags) \
    X(tagsGenerated, tagsGenerated) \
    X(noTagsGenerated, noTagsGenerated) \
    X(aiSuggestedTags, aiSuggestedTags) \
    X(selectTagsToApply, selectTagsToApply) \
    X(deselectAll, deselectAll) \
    X(existingTag, existingTag) \
    X(done, done) \
    X(overdue, overdue) \
    X(tomorrow, tomorrow) \
    X(editTask, editTask) \
    X(taskTitle, taskTitle) \
    X(taskNotes, taskNotes) \
    X(dueDate, dueDate) \
    X(noDueDate, noDueDate) \
    X(create, create) \
    X(generatingTask, generatingTask) \
    X(taskCreated, taskCreated) \
    X(taskUpdated, taskUpdated) \
    X(taskAlreadyExists, taskAlreadyExists) \
    X(noTranscriptForTask, noTranscriptForTask) \
    X(exportAsText, exportAsText) \
    X(exportAsMarkdown, exportAsMarkdown) \
    X(exportToGoogleDocs, exportToGoogleDocs) \
    X(opensInBrowser, opensInBrowser) \
    X(contentCopiedPasteInDocs, contentCopiedPasteInDocs) \
    X(cannotOpenBrowser, cannotOpenBrowser) \
    X(selectWritingStyle, selectWritingStyle) \
    X(styleBuiltIn, styleBuiltIn) \
    X(styleCustom, styleCustom) \
    X(manageWritingStyles, manageWritingStyles) \
    X(createCustomStyle, createCustomStyle) \
    X(editStyle, editStyle) \
    X(styleName, styleName) \
    X(styleIcon, styleIcon) \
    X(stylePromptLabel, stylePromptLabel) \
    X(stylePromptHint, stylePromptHint) \
    X(styleContextLabel, styleContextLabel) \
    X(styleContextHint, styleContextHint) \
    X(outputLanguage, outputLanguage) \
    X(outputLanguageAuto, outputLanguageAuto) \
    X(styleSaved, styleSaved) \
    X(deleteStyle, deleteStyle) \
    X(deleteStyleConfirm, deleteStyleConfirm) \
    X(styleDeleted, styleDeleted) \
    X(rewriteComplete, rewriteComplete) \
    X(rewriteCopied, rewriteCopied) \
    X(projects, projects) \
    X(newProject, newProject) \
    X(editProject, editProject) \
    X(deleteProject, deleteProject) \
    X(projectName, projectName) \
    X(projectCreated, projectCreated) \
    X(projectUpdated, projectUpdated) \
    X(projectDeleted, projectDeleted) \
    X(noProjects, noProjects) \
    X(createProjectHint, createProjectHint) \
    X(allNotes, allNotes) \
    X(archivedNotes, archivedNotes) \
    X(callsProjectName, callsProjectName) \
    X(trash, trash) \
    X(notes, notes) \
    X(aiContext, aiContext) \
    X(aiContextHelpText, aiContextHelpText) \
    X(aiContextExamples, aiContextExamples) \
    X(projectAiContextEmptySubtitle, projectAiContextEmptySubtitle) \
    X(contextCleared, contextCleared) \
    X(emptyTrash, emptyTrash) \
    X(trashEmptied, trashEmptied) \
    X(exportProject, exportProject) \
    X(exportAsZip, exportAsZip) \
    X(includeAudioFiles, includeAudioFiles) \
    X(includeAudioFilesWarning, includeAudioFilesWarning) \
    X(exportProjectSuccess, exportProjectSuccess) \
    X(vaultEnabled, vaultEnabled) \
    X(vaultRemoveLock, vaultRemoveLock) \
    X(vaultRemoveLockConfirm, vaultRemoveLockConfirm) \
    X(vaultWrongPassword, vaultWrongPassword) \
    X(synthesizeProject, synthesizeProject) \
    X(synthesizing, synthesizing) \
    X(noNotesToSynthesize, noNotesToSynthesize) \
    X(projectSynthesis, projectSynthesis) \
    X(regenerateSynthesis, regenerateSynthesis) \
    X(saveAsNote, saveAsNote) \
    X(synthesisSavedAsNote, synthesisSavedAsNote) \
    X(tasks, tasks) \
    X(pendingTasks, pendingTasks) \
    X(overdueTasks, overdueTasks) \
    X(completedTasks, completedTasks) \
    X(noTasks, noTasks) \
    X(noOverdueTasks, noOverdueTasks) \
    X(noCompletedTasks, noCompletedTasks) \
    X(createTaskHint, createTaskHint) \
    X(taskCompleted, taskCompleted) \
    X(deleteTaskConfirm, deleteTaskConfirm) \
    X(undo, undo) \
    X(today, today) \
    X(yesterday, yesterday) \
    X(noTranscript, noTranscript) \
    X(syncEncryptedNotice, syncEncryptedNotice) \
    X(syncSignInTitle, syncSignInTitle) \
    X(syncSignInSubtitle, syncSignInSubtitle) \
    X(syncSetupTitle, syncSetupTitle) \
    X(syncSetupSubtitle, syncSetupSubtitle) \
    X(syncUnlockTitle, syncUnlockTitle) \
    X(syncUnlockSubtitle, syncUnlockSubtitle) \
    X(syncNowTitle, syncNowTitle) \
    X(syncingTitle, syncingTitle) \
    X(syncTapToSync, syncTapToSync) \
    X(syncReportUpToDate, syncReportUpToDate) \
    X(syncRelativeJustNow, syncRelativeJustNow) \
    X(syncForceFullTitle, syncForceFullTitle) \
    X(syncForceFullSubtitle, syncForceFullSubtitle) \
    X(syncForceFullConfirmTitle, syncForceFullConfirmTitle) \
    X(syncForceFullConfirmBody, syncForceFullConfirmBody) \
    X(syncForceFullConfirmAction, syncForceFullConfirmAction) \
    X(syncActiveDevicesTitle, syncActiveDevicesTitle) \
    X(syncActiveDevicesTileSubtitle, syncActiveDevicesTileSubtitle) \
    X(syncLockTitle, syncLockTitle) \
    X(syncLockSubtitle, syncLockSubtitle) \
    X(syncDeviceLockedMessage, syncDeviceLockedMessage) \
    X(syncEnabledMessage, syncEnabledMessage) \
    X(syncDeviceUnlockedMessage, syncDeviceUnlockedMessage) \
    X(syncWrongPassphrase, syncWrongPassphrase) \
    X(syncDialogSetupTitle, syncDialogSetupTitle) \
    X(syncDialogUnlockTitle, syncDialogUnlockTitle) \
    X(syncDialogSetupBody, syncDialogSetupBody) \
    X(syncDialogUnlockBody, syncDialogUnlockBody) \
    X(syncPassphraseLabel, syncPassphraseLabel) \
    X(syncConfirmPassphraseLabel, syncConfirmPassphraseLabel) \
    X(syncEnableButton, syncEnableButton) \
    X(syncUnlockButton, syncUnlockButton) \
    X(syncPassphraseTooShort, syncPassphraseTooShort) \
    X(syncPassphraseMismatch, syncPassphraseMismatch) \
    X(syncActiveDevicesEmpty, syncActiveDevicesEmpty) \
    X(syncActiveDevicesThisDevice, syncActiveDevicesThisDevice) \
    X(syncDeactivateDevice, syncDeactivateDevice) \
    X(syncDeactivateConfirmTitle, syncDeactivateConfirmTitle) \
    X(syncDeactivateThisConfirmBody, syncDeactivateThisConfirmBody) \
    X(syncDeactivateSuccess, syncDeactivateSuccess) \
    X(syncDeactivateFailed, syncDeactivateFailed) \
    X(loginAppBarTitle, loginAppBarTitle) \
    X(loginCloudNotConfigured, loginCloudNotConfigured) \
    X(loginSignInTitle, loginSignInTitle) \
    X(loginEnterCodeTitle, loginEnterCodeTitle) \
    X(loginEmailIntro, loginEmailIntro) \
    X(loginEmailLabel, loginEmailLabel) \
    X(loginEmailHint, loginEmailHint) \
    X(loginCodeLabel, loginCodeLabel) \
    X(loginSendCodeButton, loginSendCodeButton) \
    X(loginSendingButton, loginSendingButton) \
    X(loginVerifyButton, loginVerifyButton) \
    X(loginVerifyingButton, loginVerifyingButton) \
    X(loginUseDifferentEmail, loginUseDifferentEmail) \
    X(loginPrivacyNote, loginPrivacyNote) \
    X(loginInvalidEmail, loginInvalidEmail) \
    X(loginEnterCodeError, loginEnterCodeError) \
    X(lockScreenUnlockToContinue, lockScreenUnlockToContinue) \
    X(lockScreenAuthenticating, lockScreenAuthenticating) \
    X(appLockAuthFailed, appLockAuthFailed) \
    X(vaultSetupTitle, vaultSetupTitle) \
    X(vaultSetupDesc, vaultSetupDesc) \
    X(vaultUnlockTitle, vaultUnlockTitle) \
    X(vaultUnlockDesc, vaultUnlockDesc) \
    X(vaultChangePassword, vaultChangePassword) \
    X(vaultLockWarning, vaultLockWarning) \
    X(vaultCurrentPassword, vaultCurrentPassword) \
    X(vaultNewPassword, vaultNewPassword) \
    X(vaultPasswordHint, vaultPasswordHint) \
    X(vaultPasswordConfirm, vaultPasswordConfirm) \
    X(vaultPasswordTooShort, vaultPasswordTooShort) \
    X(vaultPasswordMismatch, vaultPasswordMismatch) \
    X(preparingExport, preparingExport) \
    X(databaseNotFound, databaseNotFound) \
    X(importDatabase, importDatabase) \
    X(importDatabaseWarning, importDatabaseWarning) \
    X(importButton, importButton) \
    X(importingDatabase, importingDatabase) \
    X(importErrorInvalidFile, importErrorInvalidFile) \
    X(importSuccess, importSuccess) \
    X(importSuccessRestart, importSuccessRestart) \
    X(restartNow, restartNow) \
    X(importFromUrl, importFromUrl) \
    X(importFromUrlDescription, importFromUrlDescription) \
    X(download, download) \
    X(downloadingDatabase, downloadingDatabase) \
    X(importErrorInvalidUrl, importErrorInvalidUrl) \
    X(importProject, importProject) \
    X(importingProject, importingProject) \
    X(invalidProjectArchive, invalidProjectArchive) \
    X(importTargetLabel, importTargetLabel) \
    X(importAsNewProject, importAsNewProject) \
    X(importAsNewProjectDesc, importAsNewProjectDesc) \
    X(importToExistingProject, importToExistingProject) \
    X(unsavedChanges, unsavedChanges) \
    X(unsavedChangesMessage, unsavedChangesMessage) \
    X(discard, discard) \
    X(stay, stay) \
    X(save, save) \
    X(settingsSaved, settingsSaved) \
    X(sectionDisplay, sectionDisplay) \
    X(language, language) \
    X(languageSubtitle, languageSubtitle) \
    X(languageSystem, languageSystem) \
    X(languageEnglish, languageEnglish) \
    X(languageSlovak, languageSlovak) \
    X(languageCzech, languageCzech) \
    X(languageGerman, languageGerman) \
    X(languageFrench, languageFrench) \
    X(languageSpanish, languageSpanish) \
    X(languagePortuguese, languagePortuguese) \
    X(languageItalian, languageItalian) \
    X(languagePolish, languagePolish) \
    X(languageHungarian, languageHungarian) \
    X(languageRussian, languageRussian) \
    X(languageUkrainian, languageUkrainian) \
    X(languageJapanese, languageJapanese) \
    X(languageChinese, languageChinese) \
    X(summaryFirst, summaryFirst) \
    X(summaryFirstDescription, summaryFirstDescription) \
    X(globalSearch, globalSearch) \
    X(globalSearchDescription, globalSearchDescription) \
    X(globalTagFilter, globalTagFilter) \
    X(globalTagFilterDescription, globalTagFilterDescription) \
    X(exportContentType, exportContentType) \
    X(exportContentTypeDesc, exportContentTypeDesc) \
    X(exportTranscript, exportTranscript) \
    X(exportSummary, exportSummary) \
    X(sectionApiKeys, sectionApiKeys) \
    X(apiKeySecurityInfo, apiKeySecurityInfo) \
    X(openAIApiKey, openAIApiKey) \
    X(elevenLabsApiKey, elevenLabsApiKey) \
    X(anthropicApiKey, anthropicApiKey) \
    X(geminiApiKey, geminiApiKey) \
    X(firecrawlApiKey, firecrawlApiKey) \
    X(groqApiKeySubtitle, groqApiKeySubtitle) \
    X(anthropicApiKeySubtitle, anthropicApiKeySubtitle) \
    X(geminiApiKeySubtitle, geminiApiKeySubtitle) \
    X(getKey, getKey) \
    X(deleteAllApiKeys, deleteAllApiKeys) \
    X(deleteApiKeysTitle, deleteApiKeysTitle) \
    X(deleteApiKeysMessage, deleteApiKeysMessage) \
    X(apiKeysDeleted, apiKeysDeleted) \
    X(apiWizardStep1Title, apiWizardStep1Title) \
    X(apiWizardStep1Desc, apiWizardStep1Desc) \
    X(apiWizardStep2Title, apiWizardStep2Title) \
    X(apiWizardStep2Desc, apiWizardStep2Desc) \
    X(apiWizardStep2HaveAccount, apiWizardStep2HaveAccount) \
    X(apiWizardStep3Title, apiWizardStep3Title) \
    X(apiWizardStep3Desc, apiWizardStep3Desc) \
    X(apiWizardStepSignUp, apiWizardStepSignUp) \
    X(apiWizardStepGoToSection, apiWizardStepGoToSection) \
    X(apiWizardStepElevenDevelopers, apiWizardStepElevenDevelopers) \
    X(apiWizardStepCreateKey, apiWizardStepCreateKey) \
    X(apiWizardStepCreateSecretKey, apiWizardStepCreateSecretKey) \
    X(apiWizardStepSignInGoogle, apiWizardStepSignInGoogle) \
    X(apiWizardStepClickGetApiKey, apiWizardStepClickGetApiKey) \
    X(apiWizardStepSelectProject, apiWizardStepSelectProject) \
    X(apiWizardStep4Title, apiWizardStep4Title) \
    X(apiWizardStep4Desc, apiWizardStep4Desc) \
    X(apiWizardPaste, apiWizardPaste) \
    X(apiWizardKeyValid, apiWizardKeyValid) \
    X(apiWizardKeyInvalid, apiWizardKeyInvalid) \
    X(apiWizardSaveAndTest, apiWizardSaveAndTest) \
    X(sectionTranscription, sectionTranscription) \
    X(autoTranscribeMaxMinutes, autoTranscribeMaxMinutes) \
    X(autoTranscribeMaxMinutesSubtitle, autoTranscribeMaxMinutesSubtitle) \
    X(noLimit, noLimit) \
    X(copyToClipboardAfterTranscription, copyToClipboardAfterTranscription) \
    X(copyToClipboardAfterTranscriptionSubtitle, copyToClipboardAfterTranscriptionSubtitle) \
    X(sectionAiAssistant, sectionAiAssistant) \
    X(autoGenerateTitle, autoGenerateTitle) \
    X(autoGenerateTitleSubtitle, autoGenerateTitleSubtitle) \
    X(autoSummarize, autoSummarize) \
    X(autoSummarizeDescription, autoSummarizeDescription) \
    X(autoTagging, autoTagging) \
    X(autoTaggingSubtitle, autoTaggingSubtitle) \
    X(autoAssignProject, autoAssignProject) \
    X(autoAssignProjectSubtitle, autoAssignProjectSubtitle) \
    X(autoExtractTasks, autoExtractTasks) \
    X(autoExtractTasksSubtitle, autoExtractTasksSubtitle) \
    X(assistantSectionTitle, assistantSectionTitle) \
    X(sectionStorage, sectionStorage) \
    X(deleteAudioOnMerge, deleteAudioOnMerge) \
    X(deleteAudioOnMergeSubtitle, deleteAudioOnMergeSubtitle) \
    X(filterBracketedText, filterBracketedText) \
    X(filterBracketedTextSubtitle, filterBracketedTextSubtitle) \
    X(autoDeleteProtectMinutes, autoDeleteProtectMinutes) \
    X(autoDeleteProtectMinutesSubtitle, autoDeleteProtectMinutesSubtitle) \
    X(noProtection, noProtection) \
    X(quickNotesSection, quickNotesSection) \
    X(quickNotesAiProcessing, quickNotesAiProcessing) \
    X(quickNotesAiProcessingDesc, quickNotesAiProcessingDesc) \
    X(quickNotesAutoCopy, quickNotesAutoCopy) \
    X(quickNotesAutoCopyDesc, quickNotesAutoCopyDesc) \
    X(quickNotesAutoPaste, quickNotesAutoPaste) \
    X(quickNotesAutoPasteDesc, quickNotesAutoPasteDesc) \
    X(sectionAdvanced, sectionAdvanced) \
    X(sectionAdvancedSubtitle, sectionAdvancedSubtitle) \
    X(recalculateTagUsage, recalculateTagUsage) \
    X(recalculateTagUsageSubtitle, recalculateTagUsageSubtitle) \
    X(recalculating, recalculating) \
    X(recalculationComplete, recalculationComplete) \
    X(exportDatabase, exportDatabase) \
    X(exportDatabaseSubtitle, exportDatabaseSubtitle) \
    X(importDatabaseSubtitle, importDatabaseSubtitle) \
    X(importFromUrlSubtitle, importFromUrlSubtitle) \
    X(importProjectSubtitle, importProjectSubtitle) \
    X(version, version) \
    X(database, database) \
    X(databaseLocal, databaseLocal) \
    X(microphoneNotAllowed, microphoneNotAllowed) \
    X(providerCloudSection, providerCloudSection) \
    X(providerOfflineSection, providerOfflineSection) \
    X(providerNone, providerNone) \
    X(providerNoneDesc, providerNoneDesc) \
    X(providerOpenAI, providerOpenAI) \
    X(providerOpenAIDesc, providerOpenAIDesc) \
    X(providerElevenLabs, providerElevenLabs) \
    X(providerElevenLabsDesc, providerElevenLabsDesc) \
    X(providerGroq, providerGroq) \
    X(providerGroqDesc, providerGroqDesc) \
    X(whisperOfflineProvider, whisperOfflineProvider) \
    X(whisperOfflineDesc, whisperOfflineDesc) \
    X(parakeetOfflineProvider, parakeetOfflineProvider) \
    X(parakeetOfflineDesc, parakeetOfflineDesc) \
    X(apiKeyConfigured, apiKeyConfigured) \
    X(apiKeyMissing, apiKeyMissing) \
    X(whisperOfflineModel, whisperOfflineModel) \
    X(whisperOfflineNotDownloaded, whisperOfflineNotDownloaded) \
    X(whisperDialogTitle, whisperDialogTitle) \
    X(whisperDialogContent, whisperDialogContent) \
    X(manageModels, manageModels) \
    X(elevenLabsModel, elevenLabsModel) \
    X(elevenLabsRealtimeLabel, elevenLabsRealtimeLabel) \
    X(elevenLabsV2Desc, elevenLabsV2Desc) \
    X(elevenLabsRealtimeDesc, elevenLabsRealtimeDesc) \
    X(groqModel, groqModel) \
    X(groqTurboDesc, groqTurboDesc) \
    X(groqLargeDesc, groqLargeDesc) \
    X(diarize, diarize) \
    X(diarizeDesc, diarizeDesc) \
    X(diarizeImports, diarizeImports) \
    X(diarizeImportsDesc, diarizeImportsDesc) \
    X(numSpeakers, numSpeakers) \
    X(numSpeakersAuto, numSpeakersAuto) \
    X(autoTranscribe, autoTranscribe) \
    X(autoTranscribeSubtitle, autoTranscribeSubtitle) \
    X(autoTranscribeImports, autoTranscribeImports) \
    X(autoTranscribeImportsSubtitle, autoTranscribeImportsSubtitle) \
    X(wifiOnlyDownload, wifiOnlyDownload) \
    X(wifiOnlyDownloadSubtitle, wifiOnlyDownloadSubtitle) \
    X(transcriptionLanguage, transcriptionLanguage) \
    X(transcriptionLanguageSubtitle, transcriptionLanguageSubtitle) \
    X(transcriptionLanguageAutoOption, transcriptionLanguageAutoOption) \
    X(transcriptionLanguageAutoSubtitle, transcriptionLanguageAutoSubtitle) \
    X(llmModel, llmModel) \
    X(llmModelSubtitle, llmModelSubtitle) \
    X(configureApiKeyFirst, configureApiKeyFirst) \
    X(llmProviderFreeSuffix, llmProviderFreeSuffix) \
    X(selectLlmModel, selectLlmModel) \
    X(llmModelIdLabel, llmModelIdLabel) \
    X(llmNoModelsAvailable, llmNoModelsAvailable) \
    X(modelNotOfferedWarning, modelNotOfferedWarning) \
    X(strongModelForSynthesis, strongModelForSynthesis) \
    X(strongModelSubtitle, strongModelSubtitle) \
    X(strongModelHint, strongModelHint) \
    X(rewriteModelTitle, rewriteModelTitle) \
    X(rewriteModelSubtitle, rewriteModelSubtitle) \
    X(rewriteModelHint, rewriteModelHint) \
    X(modelRejectedTitle, modelRejectedTitle) \
    X(modelRejectedChooseModel, modelRejectedChooseModel) \
    X(onboardingWelcomeTitle, onboardingWelcomeTitle) \
    X(onboardingWelcomeDesc, onboardingWelcomeDesc) \
    X(onboardingWelcomeStep1, onboardingWelcomeStep1) \
    X(onboardingWelcomeStep2, onboardingWelcomeStep2) \
    X(onboardingWelcomeStep3, onboardingWelcomeStep3) \
    X(onboardingContinue, onboardingContinue) \
    X(groqOnboardingTitle, groqOnboardingTitle) \
    X(groqOnboardingSubtitle, groqOnboardingSubtitle) \
    X(groqApiKey, groqApiKey) \
    X(groqOnboardingGroqDescription, groqOnboardingGroqDescription) \
    X(groqOnboardingGetFreeApiKey, groqOnboardingGetFreeApiKey) \
    X(onboardingRecommended, onboardingRecommended) \
    X(onboardingKeySavedContinue, onboardingKeySavedContinue) \
    X(groqOnboardingOwnProviderTitle, groqOnboardingOwnProviderTitle) \
    X(groqOnboardingOwnProviderDescription, groqOnboardingOwnProviderDescription) \
    X(groqOnboardingSkipTitle, groqOnboardingSkipTitle) \
    X(groqOnboardingSkipDescription, groqOnboardingSkipDescription) \
    X(onboardingTranscWhisper, onboardingTranscWhisper) \
    X(onboardingTranscWhisperDesc, onboardingTranscWhisperDesc) \
    X(onboardingTranscLater, onboardingTranscLater) \
    X(onboardingTranscLaterDesc, onboardingTranscLaterDesc) \
    X(onboardingKeyVerifying, onboardingKeyVerifying) \
    X(onboardingKeyFromClipboardVerifying, onboardingKeyFromClipboardVerifying) \
    X(onboardingGroqKeyInvalid, onboardingGroqKeyInvalid) \
    X(onboardingKeySaveFailed, onboardingKeySaveFailed) \
    X(onboardingClipboardEmpty, onboardingClipboardEmpty) \
    X(onboardingDemoImportCardTitle, onboardingDemoImportCardTitle) \
    X(onboardingDemoImportCardSubtitle, onboardingDemoImportCardSubtitle) \
    X(onboardingDemoDownloading, onboardingDemoDownloading) \
    X(onboardingDemoInvalidFormat, onboardingDemoInvalidFormat) \
    X(onboardingDemoImported, onboardingDemoImported) \
    X(onboardingDemoRestartNotice, onboardingDemoRestartNotice) \
    X(onboardingAiTitle, onboardingAiTitle) \
    X(onboardingAiDesc, onboardingAiDesc) \
    X(onboardingAiGemini, onboardingAiGemini) \
    X(onboardingAiHowToGet, onboardingAiHowToGet) \
    X(onboardingAiSkip, onboardingAiSkip) \
    X(onboardingFeaturesTitle, onboardingFeaturesTitle) \
    X(onboardingFeaturesBubble, onboardingFeaturesBubble) \
    X(onboardingFeaturesClipboard, onboardingFeaturesClipboard) \
    X(onboardingFeaturesImport, onboardingFeaturesImport) \
    X(onboardingFeaturesProjects, onboardingFeaturesProjects) \
    X(onboardingFeaturesTags, onboardingFeaturesTags) \
    X(onboardingStartUsing, onboardingStartUsing) \
    X(translatorTitle, translatorTitle) \
    X(translatorChangePair, translatorChangePair) \
    X(translatorVoiceOn, translatorVoiceOn) \
    X(translatorVoiceOff, translatorVoiceOff) \
    X(translatorTapToTalk, translatorTapToTalk) \
    X(translatorListening, translatorListening) \
    X(translatorTranslating, translatorTranslating) \
    X(translatorEmptyHint, translatorEmptyHint) \
    X(translatorNoSpeech, translatorNoSpeech) \
    X(assistantNewConversation, assistantNewConversation) \
    X(copyToClipboard, copyToClipboard) \
    X(translatorPairTitle, translatorPairTitle) \
    X(translatorPairYou, translatorPairYou) \
    X(translatorPairThem, translatorPairThem) \
    X(translatorPairAutoDetect, translatorPairAutoDetect) \
    X(translatorPairAutoDetectHint, translatorPairAutoDetectHint) \
    X(translatorPairSave, translatorPairSave) \
    X(conversationsTitle, conversationsTitle) \
    X(conversationsEmpty, conversationsEmpty) \
    X(conversationDeleteTitle, conversationDeleteTitle) \
    X(conversationDeleteMessage, conversationDeleteMessage) \
    X(helpTitle, helpTitle) \
    X(helpGettingStarted, helpGettingStarted) \
    X(helpFirstRecording, helpFirstRecording) \
    X(helpFirstRecordingDesc, helpFirstRecordingDesc) \
    X(helpSettingUpTranscription, helpSettingUpTranscription) \
    X(helpSettingUpTranscriptionDesc, helpSettingUpTranscriptionDesc) \
    X(helpRecording, helpRecording) \
    X(helpFloatingBubbleDesc, helpFloatingBubbleDesc) \
    X(helpDesktopHotkey, helpDesktopHotkey) \
    X(helpDesktopHotkeyDesc, helpDesktopHotkeyDesc) \
    X(helpImportFromWhatsApp, helpImportFromWhatsApp) \
    X(helpImportFromWhatsAppDesc, helpImportFromWhatsAppDesc) \
    X(helpAiFeatures, helpAiFeatures) \
    X(helpAiSummarization, helpAiSummarization) \
    X(helpAiSummarizationDesc, helpAiSummarizationDesc) \
    X(helpSpeakerDetection, helpSpeakerDetection) \
    X(helpSpeakerDetectionDesc, helpSpeakerDetectionDesc) \
    X(helpTaskExtraction, helpTaskExtraction) \
    X(helpTaskExtractionDesc, helpTaskExtractionDesc) \
    X(helpAutoTranscribe, helpAutoTranscribe) \
    X(helpAutoTranscribeDesc, helpAutoTranscribeDesc) \
    X(helpClipboard, helpClipboard) \
    X(helpClipboardDesc, helpClipboardDesc) \
    X(helpFaq, helpFaq) \
    X(helpFaqWhereAreNotes, helpFaqWhereAreNotes) \
    X(helpFaqWhereAreNotesDesc, helpFaqWhereAreNotesDesc) \
    X(helpFaqNoTranscript, helpFaqNoTranscript) \
    X(helpFaqNoTranscriptDesc, helpFaqNoTranscriptDesc) \
    X(helpFaqApiKeyError, helpFaqApiKeyError) \
    X(helpFaqApiKeyErrorDesc, helpFaqApiKeyErrorDesc) \
    X(helpFaqBubbleMissing, helpFaqBubbleMissing) \
    X(helpFaqBubbleMissingDesc, helpFaqBubbleMissingDesc) \
    X(helpAskAiTitle, helpAskAiTitle) \
    X(helpAskAiDesc, helpAskAiDesc) \
    X(helpAssistantTitle, helpAssistantTitle) \
    X(helpAssistantIntro, helpAssistantIntro) \
    X(helpAssistantInputHint, helpAssistantInputHint) \
    X(helpAssistantNoKey, helpAssistantNoKey) \
    X(audioInputDevice, audioInputDevice) \
    X(audioInputDeviceDesc, audioInputDeviceDesc) \
    X(audioInputRefresh, audioInputRefresh) \
    X(audioInputSystemDefault, audioInputSystemDefault) \
    X(audioInputNoDevices, audioInputNoDevices) \
    X(microphoneLevelTest, microphoneLevelTest) \
    X(microphoneLevelTestDesc, microphoneLevelTestDesc) \
    X(microphoneLevelStart, microphoneLevelStart) \
    X(microphoneLevelStop, microphoneLevelStop) \
    X(microphoneLevelSignal, microphoneLevelSignal) \
    X(microphoneLevelStatusWeak, microphoneLevelStatusWeak) \
    X(microphoneLevelStatusGood, microphoneLevelStatusGood) \
    X(microphoneLevelStatusTooStrong, microphoneLevelStatusTooStrong) \
    X(microphoneLevelUnavailable, microphoneLevelUnavailable) \
    X(audioOutputDevice, audioOutputDevice) \
    X(audioOutputDeviceDesc, audioOutputDeviceDesc) \
    X(audioOutputSystemDefault, audioOutputSystemDefault) \
    X(audioOutputNoDevices, audioOutputNoDevices) \
    X(assistantModeLabel, assistantModeLabel) \
    X(assistantModeBuiltIn, assistantModeBuiltIn) \
    X(assistantModeElevenLabs, assistantModeElevenLabs) \
    X(assistantNoAgentId, assistantNoAgentId) \
    X(assistantAgentId, assistantAgentId) \
    X(name, name) \
    X(assistantAgentIdHint, assistantAgentIdHint) \
    X(ttsProviderLabel, ttsProviderLabel) \
    X(ttsProviderAuto, ttsProviderAuto) \
    X(ttsVoice, ttsVoice) \
    X(ttsVoiceDesc, ttsVoiceDesc) \
    X(ttsVoiceLoading, ttsVoiceLoading) \
    X(ttsVoiceError, ttsVoiceError) \
    X(ttsVoiceRefresh, ttsVoiceRefresh) \
    X(ttsVoicePreview, ttsVoicePreview) \
    X(autoDeleteAudioAfter, autoDeleteAudioAfter) \
    X(never, never) \
    X(scratchpadAutoDelete, scratchpadAutoDelete) \
    X(scratchpadAutoDeleteDesc, scratchpadAutoDeleteDesc) \
    X(scratchpadAutoDeleteDisabled, scratchpadAutoDeleteDisabled) \
    X(trashRetention, trashRetention) \
    X(trashRetentionSubtitle, trashRetentionSubtitle) \
    X(enableTaskReminders, enableTaskReminders) \
    X(taskRemindersDescription, taskRemindersDescription) \
    X(reminderTime, reminderTime) \
    X(floatingBubbleDescription, floatingBubbleDescription) \
    X(permissionRequired, permissionRequired) \
    X(floatingBubblePermissionDescription, floatingBubblePermissionDescription) \
    X(whisperModelPickerTitle, whisperModelPickerTitle) \
    X(whisperModelPickerHint, whisperModelPickerHint) \
    X(whisperModelBaseDescription, whisperModelBaseDescription) \
    X(whisperModelSmallDescription, whisperModelSmallDescription) \
    X(whisperModelMediumDescription, whisperModelMediumDescription) \
    X(whisperModelLargeV3Description, whisperModelLargeV3Description) \
    X(whisperModelTurboDescription, whisperModelTurboDescription) \
    X(whisperModelTurboQ5Description, whisperModelTurboQ5Description) \
    X(whisperTurboQ5Warning, whisperTurboQ5Warning) \
    X(parakeetManageModel, parakeetManageModel) \
    X(parakeetModelName, parakeetModelName) \
    X(parakeetExperimental, parakeetExperimental) \
    X(parakeetBestForEnglish, parakeetBestForEnglish) \
    X(parakeetWindowsNotice, parakeetWindowsNotice) \
    X(parakeetReady, parakeetReady) \
    X(parakeetNotInstalled, parakeetNotInstalled) \
    X(parakeetInstall, parakeetInstall) \
    X(parakeetDownloadingRuntime, parakeetDownloadingRuntime) \
    X(parakeetDownloadingModel, parakeetDownloadingModel) \
    X(parakeetInstalling, parakeetInstalling) \
    X(cancel, cancel) \
    X(ok, ok) \
    X(copy, copy) \
    X(share, share) \
    X(back, back) \
    X(shareResult, shareResult) \
    X(later, later) \
    X(trashRetentionNever, trashRetentionNever) \
    X(audioOutputRefresh, audioOutputRefresh) \
    X(quickNotesProjectName, quickNotesProjectName) \
    X(noProjectName, noProjectName) \
    X(projectIconLabel, projectIconLabel) \
    X(helpFloatingBubble, helpFloatingBubble) \
    X(onboardingSkip, onboardingSkip) \
    X(groqName, groqName) \
    X(emptyStateTipImport, emptyStateTipImport) \
    X(lockScreenUnlock, lockScreenUnlock)

// The number in M1, M2 and M3 is the count of type and name pairs, so M2(importComplete, Count,
// imported, Count, failed) describes two parameters. Pair order matters: deleteProjectConfirm
// takes the text first, exportProjectStats the count first, and swapping pairs changes what
// callers must pass. Only a Count may choose a plural form; seconds in transcribedIn is a Text and
// so cannot. These entries carry no separate accessor, unlike the plain texts. A message with four
// parameters would need a further macro argument here and in the code that expands the list.
#define QUILLORA_L10N_MESSAGES(M1, M2, M3) \
    M1(voiceNoteTitle, Text, time) \
    M1(savedWithDuration, Text, duration) \
    M1(transcriptionComplete, Text, title) \
    M1(errorPlayback, Text, error) \
    M1(errorDeleting, Text, error) \
    M1(rewriteError, Text, error) \
    M1(importingAudio, Count, count) \
    M1(importedNotes, Count, count) \
    M2(importComplete, Count, imported, Count, failed) \
    M1(selectedNotes, Count, count) \
    M1(moveToTrashMessage, Count, count) \
    M1(deleteNotesMessage, Count, count) \
    M1(deletedNotes, Count, count) \
    M1(mergeWarningNoTranscript, Count, count) \
    M1(mergeNotesMessage, Count, count) \
    M1(notesMerged, Count, count) \
    M1(applyTags, Count, count) \
    M1(summarizationComplete, Text, model) \
    M1(transcribedIn, Text, seconds) \
    M1(transcriptionError, Text, error) \
    M1(error, Text, message) \
    M1(errorSaving, Text, error) \
    M1(errorSharing, Text, error) \
    M1(errorCreatingTask, Text, error) \
    M2(deleteProjectConfirm, Text, name, Count, count) \
    M1(emptyTrashConfirm, Count, count) \
    M1(errorLoading, Text, error) \
    M1(exportProjectError, Text, error) \
    M2(exportProjectStats, Count, count, Text, size) \
    M1(lastSynthesized, Text, date) \
    M1(projectAiContextSetSubtitle, Count, length) \
    M1(trashedNotesCount, Count, count) \
    M1(syncReportSyncedAgo, Text, when) \
    M1(syncRelativeMinutes, Count, minutes) \
    M1(syncRelativeHours, Count, hours) \
    M1(syncRelativeDays, Count, days) \
    M1(syncReportPushed, Count, count) \
    M1(syncReportPulled, Count, count) \
    M1(syncReportDeletesSent, Count, count) \
    M1(syncReportDeletedHere, Count, count) \
    M1(syncReportFailed, Text, error) \
    M1(syncFailedSnack, Text, error) \
    M1(syncSetupFailed, Text, error) \
    M1(syncUnlockFailed, Text, error) \
    M1(syncDeviceLastSeen, Text, when) \
    M1(syncDeviceFirstSeen, Text, when) \
    M1(syncDeactivateConfirmBody, Text, device) \
    M1(loginCodeSentTo, Text, email) \
    M1(lockScreenUnlockReason, Text, method) \
    M1(lockScreenError, Text, error) \
    M1(exportError, Text, error) \
    M1(importError, Text, error) \
    M1(importErrorDownloadFailed, Text, status) \
    M2(importProjectSuccess, Text, name, Count, count) \
    M1(apiWizardTitle, Text, provider) \
    M1(apiWizardStep2Open, Text, host) \
    M1(apiWizardStepGoTo, Text, site) \
    M1(apiWizardStepCopyKey, Text, prefix) \
    M1(providerChangedTo, Text, name) \
    M1(transcriptionLanguageSet, Text, language) \
    M2(modelRejectedFailedBody, Text, provider, Text, model) \
    M3(modelRejectedFallbackBody, Text, provider, Text, model, Text, replacement) \
    M1(conversationTurnsCount, Count, count) \
    M1(onboardingDemoDownloadFailed, Text, code) \
    M1(autoDeleteAudioSubtitle, Count, days) \
    M1(scratchpadAutoDeleteHours, Count, hours) \
    M1(trashRetentionHours, Count, hours) \
    M1(trashRetentionDays, Count, days) \
    M1(modelManagerReady, Text, model) \
    M1(modelManagerSelected, Text, model) \
    M1(modelManagerDownloadError, Text, error) \
    M1(parakeetInstallFailed, Text, error) \
    M1(importProjectError, Text, error)
