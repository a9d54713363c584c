#pragma once
// Cross-promotion of the publisher's other titles: tiles whose picture and store link are downloaded.
// The manager (kept across scene loads) fetches every entry once per run; a tile shows its entry's
// picture as soon as the manager or its own request has it, and opens the entry's link when pressed.
// A downloaded link is used only when it is an http or https address.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/render/texture.h"

namespace br {

class RawImage;

/// One cross-promotion entry.
struct Links {
    /// Label of the entry (shown on the tile until its picture arrives).
    std::string name;
    /// Address of a text file whose content is the entry's store link.
    std::string TextUrl;
    /// Address of the entry's picture.
    std::string ImageUrl;
    /// The store link, once fetched.
    std::string Link;
    /// The picture, once fetched.
    std::shared_ptr<const Texture> CpTexture;
};

class cpManager : public Component {
  public:
    /// The registered manager of this run (empty until one is created).
    static cpManager* instance();

    std::vector<Links> _links;

    /// Registers this manager and keeps it across scene loads, or destroys this object when one is
    /// registered already.
    void awake() override;
    /// Starts the two downloads.
    void start() override;

    /// Stores a fetched link in entry `index` when it is an http or https address; logs and drops
    /// anything else. Returns whether it was stored.
    bool storeLink(size_t index, const std::string& text, const std::string& from);

  private:
    Routine GetTexture();
    Routine GetText();
};

class LoadCp : public Component {
  public:
    /// Index of this tile's entry in the manager's `_links`.
    int CpID = 0;
    /// The tile's picture; its object carries the tile's button and, as child 0, a decoration shown once
    /// the picture is there.
    Handle<RawImage> YourRawImage;

    void start() override;
    /// The tile's button: opens the entry's store link (nothing while it has none).
    void OpenLink();

  private:
    Links* entry() const;
    void show(const std::shared_ptr<const Texture>& texture);
    Routine fetchPicture(std::string url);
    Routine fetchLink(std::string url);
};

}  // namespace br
