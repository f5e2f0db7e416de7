/*
 * Assembles the owner of note-page model work from the container's repositories and settings, a
 * fresh language-model client and an exporter for the system platform.
 */
#include "app/providers/note_model_work_provider.h"

#include "app/providers/app_providers.h"
#include "app/providers/llm_clients.h"
#include "core/providers/provider_container.h"
#include "core/services/llm_service.h"
#include "core/services/notes/note_exporter.h"
#include "core/services/notes/note_model_work.h"

namespace quillora {

const Provider<NoteModelWork> noteModelWorkProvider(QStringLiteral("noteModelWorkProvider"), [](ProviderContainer& c) {
    // The client arrives as a unique_ptr, so this object alone owns it, apart from the container's
    // shared language-model service.
    return std::make_shared<NoteModelWork>(LlmClients::make(c), c.read(notesRepositoryProvider),
                                           c.read(tasksRepositoryProvider), c.read(settingsServiceProvider),
                                           std::make_shared<NoteExporter>(NoteExporter::systemPlatform()));
});

}  // namespace quillora
