// Weaponer: the weapon menu's controller; packs of weapons, arming the launcher and the custom charge.
#pragma once

#include "platform/scene/component.h"
#include "platform/scene/field.h"

#include <functional>
#include <string>
#include <vector>

namespace destruct {

class Image;
class InputField;
class RectTransform;
class Text;
class Toggle;

/// One pack of weapons and its panel; child i of the panel is the button of weapon i.
struct GunPack {
    struct Guns {
        std::string name;      ///< display only
        TemplateRef wepPrefab; ///< what the launcher spawns
        int useType = 0;       ///< the launcher's fire mode for it
        std::string sprite;    ///< the card's picture of the projectile (`./dev icons` renders it)
        void visitFields(FieldVisitor& v);
    };

    std::string packName; ///< display only
    Ref<Entity> pack;     ///< the pack's panel
    std::vector<Guns> guns;
    void visitFields(FieldVisitor& v);
};

class Weaponer : public Component {
    DESTRUCT_COMPONENT(Weaponer)
  public:
    /// The pack index of the custom-charge panel.
    static constexpr int kCustomPack = 5;

    /// The menu of the running scene, set at activation.
    static inline Ref<Weaponer> W;
    bool inuse = false;                         ///< the menu is open
    TemplateRef customBul;                      ///< the custom charge when placed
    TemplateRef customBulFire;                  ///< the custom charge when launched
    std::vector<TemplateRef> explosVisPresets;  ///< effects of effect pack 0: [power <= 0, power > 0]
    std::vector<TemplateRef> explosVisPresets2; ///< the same for effect pack 1
    Ref<Entity> menubat;                        ///< in-game button bar, hidden while the menu is open
    Ref<Entity> setter;                         ///< the weapon menu
    Ref<Entity> placeUI;                        ///< the place button of fire mode 1
    Ref<RectTransform> curWeapon;               ///< marker over the armed weapon's button
    std::vector<GunPack> packs;                 ///< every pack; index 5 is the custom-charge panel
    std::vector<Ref<Text>> suggestStatsT;       ///< suggested power, radius, duration
    std::vector<float> customstats = std::vector<float>(4); ///< custom power, radius, duration, unused
    std::vector<Ref<InputField>> inputStats;                ///< editors of power, radius, duration
    Ref<Toggle> shootTgl;         ///< on: the custom charge is launched; off: placed
    int cpack = 0;                ///< pack whose panel is shown
    int usepack = 0;              ///< pack of the armed weapon
    int cgun = 0;                 ///< armed weapon's index in `usepack`
    int explVisual = 0;           ///< effect index used when the custom charge is equipped
    bool refreshed = false;       ///< the first-opening refresh has run
    Ref<Entity> customCheckmark;  ///< tick shown while the custom charge is equipped as typed
    std::vector<Ref<Image>> tabs; ///< each pack's tab; the shown pack's is marked

    /// The pause menu's remembered game-speed setting `gams`: the pause menu installs these while it exists.
    /// Without them the menu goes back to the settings record's setting.
    static inline std::function<float()> readGams;
    static inline std::function<void(float)> writeGams;

    void visitFields(FieldVisitor& v) override;
    void awake() override;
    void onDestroy() override;
    /// Arms the launcher, reads the stored custom values into the fields and the suggestion line.
    void start() override;

    /// Opens the menu: remembers the speed, freezes time, shows the menu.
    void Changer();
    /// Closes the menu: restores the speed and arms the launcher with the chosen weapon.
    void GoPlay();
    /// Shows pack `pck`'s panel and fills its buttons' stats rows.
    void SetPack(int pck);
    /// Arms weapon `wp` of the shown pack and puts the marker on its button.
    void SetWeapon(int wp);
    /// Arms weapon `wp` of the armed weapon's pack from play (the number keys), menu closed.
    void PickWeapon(int wp);
    /// End of edit of the custom power, radius and duration fields.
    void SetCPower(std::string val);
    void SetCRadius(std::string val);
    void SetCDuration(std::string val);
    /// The launch/place switch of the custom charge.
    void FireMod(bool sht);
    /// Next (true) or previous (false) stored effect index.
    void ExplosionVisual(bool incr);
    /// Writes the custom values into the custom charge's template and arms the launcher with it.
    void EquipWeapon();
    /// Recomputes the suggested matching values; `pwrC`: start from the typed power.
    void SuggestRecalc(bool pwrC);

    /// Problems of the catalogue data (fire modes, templates, the custom pack), each naming `file` and field.
    std::vector<std::string> checkCatalogue(const std::string& file) const;
    /// The cards' pictures missing from `assetsDir`, each naming the file and the gun's field.
    std::vector<std::string> checkIcons(const std::string& assetsDir, const std::string& file) const;

  private:
    Routine refreshOnce();
    float gams() const;
    void setGams(float s);
    const GunPack::Guns* gun(int packIndex, int gunIndex) const;
    void fillStats(const GunPack& pack);
    void showMarker(bool on);
    void showCheckmark(bool on);
    void markTab();
    void writeField(int index);
};

} // namespace destruct
