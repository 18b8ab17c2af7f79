#include "saver/Scene.h"

namespace zarnek {

SaverSettingsRecord RunSettings(SaverSettingsRecord settings, RunKind kind) {
    if (settings.Character == 15) settings.Character = 0;  // every class: the built-in mix
    if (kind.IsPreview) settings.LetterWidth = settings.LetterHeight = 4;
    if (kind.IsWin95) settings.Alpha = false;
    return settings;
}

Scene::Scene(const SaverSettingsRecord& settings, RunKind kind, const MessageListType& messages, double W,
             double H, const SurfaceFactory& makeSurfaces, UniformSource& rnd, TickClock& clock)
    : settings_(RunSettings(settings, kind)),
      env_{settings_, rnd, clock},
      MaxRowIndex_(MaxRowIndexFor(W, H, settings_.LetterWidth, settings_.LetterHeight, settings_.Volume,
                                  settings_.Destroy, settings_.FromUpperSide)),
      geometry_(SceneGeometryFor(W, H, settings_.LetterWidth, settings_.LetterHeight)),
      Collecter_(std::make_shared<LetterCollecter>(env_)) {
    if (settings_.Character != 0) Collecter_->Characters(MakeCharacters(settings_.Character));
    RowArray.reserve(static_cast<size_t>(MaxRowIndex_) + 1);

    surfaces_ = makeSurfaces(geometry_, settings_);
    Collecter_->BackBuffer = surfaces_.BackBuffer;
    Collecter_->HilightLetter = surfaces_.HilightLetter;
    Collecter_->NormalLetter = surfaces_.NormalLetter;

    // Stream i holds message (i mod U) + 1: the messages are dealt out in turn.
    const size_t count = messages.empty() ? 0 : messages.size() - 1;
    for (int32_t i = 0; i <= MaxRowIndex_; ++i) {
        Row& row = RowArray.emplace_back(env_);
        row.SetScreenSettting(geometry_.BuffWid, geometry_.BuffHei, geometry_.ColumnCount, geometry_.LineCount);
        row.Letters = Collecter_;
        if (count > 0) row.RowString = messages[static_cast<size_t>(i) % count + 1];
        row.Reset();
    }
}

void Scene::Frame() {
    for (Row& row : RowArray) row.AddLetter();
    Collecter_->DrawAllLetters();
}

}  // namespace zarnek
