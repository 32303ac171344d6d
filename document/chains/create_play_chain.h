#pragma once
// Opens a sound file for playback. Without bookmarks: the chain of the first reader that recognises the
// file by its content (WAV PCM, MS ADPCM, GSM 06.10, Ogg Vorbis, Musepack, MP3), else WMA; null when
// none does. With bookmarks: a routed chain that plays only the ranges of the list's play list
// (router.h), for WAV PCM, MS ADPCM, GSM 06.10, Ogg Vorbis and MP3; Musepack and WMA have no routed
// chain and give null.
#include <memory>
#include <string>

#include "audio/chains/play_chain.h"
#include "document/bookmarks/bookmark_list.h"

std::unique_ptr<audio::PlayChain> create_play_chain(const std::wstring& path, const BookmarkList* bookmarks);
