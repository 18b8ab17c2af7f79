#include "saver/Scene.h"

#include <algorithm>

#include "common/GlyphCodes.h"

namespace zarnek {

SaverSettingsRecord RunSettings(SaverSettingsRecord settings, RunKind kind) {
    if (!settings.OwnLetters.empty())
        settings.Character = kAllGlyphKinds;  // every glyph from Characters: the own letters
    else if (settings.Character == 15)
        settings.Character = 0;  // every class: the built-in mix
    if (kind.IsPreview) settings.LetterWidth = settings.LetterHeight = 4;
    if (kind.IsWin95) settings.Alpha = false;
    return settings;
}

Scene::Scene(const SaverSettingsRecord& settings, RunKind kind, const MessageListType& messages, double W,
             double H, const SurfaceFactory& makeSurfaces, UniformSource& rnd, TickClock& clock)
    : Scene(settings, kind, messages, W, H, rnd, clock) {
    UseSurfaces(makeSurfaces(geometry_, settings_));
    MakeStreams(RowArray.capacity());
}

Scene::Scene(const SaverSettingsRecord& settings, RunKind kind, MessageListType messages, double W, double H,
             UniformSource& rnd, TickClock& clock)
    : settings_(RunSettings(settings, kind)),
      env_{settings_, rnd, clock},
      MaxRowIndex_(MaxRowIndexFor(W, H, settings_.LetterWidth, settings_.LetterHeight, settings_.Volume,
                                  settings_.Destroy, settings_.FromUpperSide)),
      geometry_(SceneGeometryFor(W, H, settings_.LetterWidth, settings_.LetterHeight)),
      Collecter_(std::make_shared<LetterCollecter>(env_)),
      messages_(std::move(messages)) {
    if (!settings_.OwnLetters.empty())
        Collecter_->Characters(GlyphCodes(settings_.OwnLetters, {}).OwnCodes());
    else if (settings_.Character != 0)
        Collecter_->Characters(MakeCharacters(settings_.Character));
    RowArray.reserve(static_cast<size_t>(MaxRowIndex_) + 1);
}

void Scene::UseSurfaces(SceneSurfaces surfaces) {
    surfaces_ = std::move(surfaces);
    Collecter_->BackBuffer = surfaces_.BackBuffer;
    Collecter_->HilightLetter = surfaces_.HilightLetter;
    Collecter_->NormalLetter = surfaces_.NormalLetter;
}

bool Scene::MakeStreams(size_t count) {
    // Stream i holds message (i mod U) + 1: the messages are dealt out in turn.
    const size_t messageCount = messages_.empty() ? 0 : messages_.size() - 1;
    const size_t streams = static_cast<size_t>(MaxRowIndex_) + 1;
    const size_t end = RowArray.size() + std::min(count, streams - RowArray.size());
    for (size_t i = RowArray.size(); i < end; ++i) {
        Row& row = RowArray.emplace_back(env_);
        row.SetScreenSettting(geometry_.BuffWid, geometry_.BuffHei, geometry_.ColumnCount, geometry_.LineCount);
        row.Letters = Collecter_;
        if (messageCount > 0) row.RowString = messages_[i % messageCount + 1];
        row.Reset();
    }
    if (!Ready()) return false;
    MessageListType().swap(messages_);
    return true;
}

void Scene::Frame() {
    for (Row& row : RowArray) row.AddLetter();
    Collecter_->DrawAllLetters();
}

}  // namespace zarnek
