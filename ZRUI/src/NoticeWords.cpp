/*
 * Gives the user-facing sentence for each stage notice; an enum value outside the two handled
 * cases yields an empty view.
 */
#include "zoriva/ui/NoticeWords.hpp"

namespace zoriva::NoticeWords {

std::string_view text(StageNotice notice) {
    switch (notice) {
        case StageNotice::saveFailed:
            return "Zoriva can’t save your settings: the disk may be full or the settings folder not writable. "
                   "It keeps trying; your never-share marks hold while Zoriva runs.";
        case StageNotice::neverShareUnsure:
            return "Some never-share marks could not be read, so no display is shared until you choose one.";
    }
    return {};
}

}  // namespace zoriva::NoticeWords
