#pragma once
// The reference walk's registry: every live cell visited in every frame, in creation order.

#include <cstdint>
#include <vector>
#include <memory>
#include <string>
#include <string_view>

#include "reference/Letter.h"
#include "model/ModelEnv.h"
#include "surface/DrawSurface.h"

namespace zarnek::reference {

class LetterCollecter {
public:
    explicit LetterCollecter(const ModelEnv& env) : instant_(env.Clock), cellEnv_{env.Settings, env.Rnd, instant_} {}

    std::shared_ptr<DrawSurface> BackBuffer;
    std::shared_ptr<DrawSurface> NormalLetter;
    std::shared_ptr<DrawSurface> HilightLetter;
    int32_t LifeGrace = 16;  // handed to every new cell

    const std::string& Characters() const { return *Characters_; }
    void Characters(std::string chars) {
        Characters_ = std::make_shared<const std::string>(std::move(chars));
    }

    // Makes nothing, and uses no key, when Top < 0 (above the back buffer).
    void CreateNewLetter(int32_t Left, int32_t Top, int32_t Wid, int32_t Hei, bool RandomLetter,
                         std::string_view AnyLetter, int32_t Life, bool SpaceMode, bool Attention);
    void DrawAllLetters();

    // The key text of a key number: upper-case hex of its 32 bits, right-aligned in 8 places.
    static std::string MakeKey(int32_t key);

    const std::vector<Letter>& LiveLetters() const { return LiveLetters_; }
    int32_t NextKey() const { return NextKey_; }
    void NextKey(int32_t key) { NextKey_ = key; }

private:
    // The tick clock as the cells see it: read once per frame, at its first use.
    class FrameInstant : public TickClock {
    public:
        explicit FrameInstant(TickClock& clock) : clock_(clock) {}
        uint32_t Now() override {
            if (!have_) now_ = clock_.Now();
            have_ = true;
            return now_;
        }
        void Forget() { have_ = false; }

    private:
        TickClock& clock_;
        uint32_t now_ = 0;
        bool have_ = false;
    };

    FrameInstant instant_;
    ModelEnv cellEnv_;
    std::shared_ptr<const std::string> Characters_ = std::make_shared<const std::string>();
    // In creation order. A cell is only ever removed by the walk, which visits the cells in
    // order and closes the gaps as it goes: adding and removing are O(1), and a frame's walk
    // reads the cells in one sweep of memory.
    std::vector<Letter> LiveLetters_;
    int32_t NextKey_ = INT32_MIN;
};

}  // namespace zarnek::reference
