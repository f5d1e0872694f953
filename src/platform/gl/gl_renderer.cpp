// The forward renderer's passes: instance upload, shadow cascades, sky, opaque, glass, post effects.
#include "platform/gl/internal/gl_renderer.h"

#include "platform/gl/gl_backend.h"
#include "platform/render/frustum.h"

#include <algorithm>

namespace destruct::gl {

namespace {

// Turns one FramePacket into a finished picture in the window. draw() culls instances for each
// pass into one staging list, uploads it once, and then every mesh draw reads its own slice
// through a Range. Shadow cascades come first, then sky, opaque batches, glass and particles into
// the offscreen targets, which are resolved and composited to the default framebuffer. The passes
// share packet_, set only while draw() runs, and GL state, so their order matters. The values here
// are the texture units that the passes bind and hand to their shaders.
enum TextureUnit { kUnitAlbedo = 0, kUnitShadow = 1, kUnitColor = 2, kUnitBlurred = 3, kUnitDepth = 4 };

} // namespace

// Makes GL objects, so the context must already be current. The instance buffer is generated
// before the mesh cache because the cache is given its name.
GlRenderer::GlRenderer() {
    glGenBuffers(1, &instanceBuffer_);
    glGenVertexArrays(1, &emptyVao_);
    meshes_ = std::make_unique<GpuMeshCache>(instanceBuffer_);
    glGenVertexArrays(1, &particleVao_);
    glGenBuffers(1, &particleBuffer_);
    glBindVertexArray(particleVao_);
    // Each attribute pointer records the buffer bound at that moment, so drawParticles can refill
    // particleBuffer_ without setting the pointers again.
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    // Each particle is read as two vec4s, at byte offsets 0 and 16; the divisor of 1 moves to the
    // next particle per instance instead of per corner.
    for (GLuint loc = 0; loc < 2; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance),
                              reinterpret_cast<void*>(loc * sizeof(glm::vec4)));
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
}

GlRenderer::~GlRenderer() {
    // The cache goes first, deleting its vertex arrays before the instance buffer they point into.
    meshes_.reset();
    glDeleteBuffers(1, &instanceBuffer_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteBuffers(1, &particleBuffer_);
    glDeleteVertexArrays(1, &particleVao_);
}

// The chain stops at the first program that fails, so `error` describes that one and is not
// overwritten by later loads.
bool GlRenderer::load(const std::string& dir, std::string& error) {
    return mesh_.load(dir, "mesh.vert", "mesh.frag", error) &&
           shadow_.load(dir, "shadow.vert", "shadow.frag", error) &&
           sky_.load(dir, "fullscreen.vert", "sky.frag", error) &&
           blur_.load(dir, "fullscreen.vert", "blur.frag", error) &&
           composite_.load(dir, "fullscreen.vert", "composite.frag", error) &&
           particle_.load(dir, "particle.vert", "particle.frag", error);
}

void GlRenderer::draw(const FramePacket& packet, int width, int height) {
    // A minimised window can report 0; at least 1 keeps the targets valid and the divisions by
    // width and height in drawPost finite.
    width = std::max(width, 1);
    height = std::max(height, 1);
    packet_ = &packet;
    stats_ = {};
    textures_.beginFrame(packet.textureHalvings, packet.textureUploadMs);
    // Every 120th frame frees the GPU copies of meshes that no longer exist.
    if (++frame_ % 120 == 0) meshes_->sweep();

    // This fills the ranges that the shadow, opaque and glass passes index, so it must run before
    // all of them.
    uploadInstances();
    if (packet.shadowKind > 0) {
        shadowMap_.ensure(packet.shadowMapSize, kMaxShadowCascades);
        drawShadows();
    }

    targets_.ensure(width, height, packet.antiAliasing);
    glBindFramebuffer(GL_FRAMEBUFFER, targets_.sceneFramebuffer());
    glViewport(0, 0, width, height);
    // The depth mask also governs clearing. drawSky turns it off, and in a frame without batches
    // or particles nothing turns it back on, so without this line the next clear could leave old
    // depth behind.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    drawSky();
    // Opaque batches lay down the depth that glass and particles are then tested against; those
    // two blend over what is already there, so they must follow.
    drawBatches(packet.opaque, opaqueRanges_, false);
    drawBatches(packet.transparent, glassRanges_, true);
    drawParticles();
    // The post pass samples the plain textures, which hold the multisampled scene only after this.
    targets_.resolve();
    drawPost(width, height);

    // Only the camera's ranges are counted here; stats_.drawCalls also includes the shadow draws,
    // since drawInstanced raises it in every pass.
    for (const auto* ranges : {&opaqueRanges_, &glassRanges_})
        for (const Range& r : *ranges) {
            stats_.instances += r.count;
            stats_.batches += r.count > 0 ? 1 : 0;
        }
    stats_.shadowCascades = packet.shadowKind > 0 ? packet.shadows.count : 0;
    packet_ = nullptr;
}

// Reads the back buffer, whose contents are undefined after a swap, so call it after draw() and
// before swapping.
std::vector<uint8_t> GlRenderer::readPixels(int width, int height) const {
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Rows are packed tightly: 5 pixels take 15 bytes, which GL's default alignment of 4 would pad
    // to 16, running past `rows`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // GL reads bottom-up; images are stored top-down.
    std::vector<uint8_t> out(rows.size());
    size_t stride = size_t(width) * 3;
    // Row 0 of the output is the last row read: with height 3, rows 2, 1, 0 are copied in that
    // order.
    for (int y = 0; y < height; ++y)
        std::copy_n(&rows[size_t(height - 1 - y) * stride], stride, &out[size_t(y) * stride]);
    return out;
}

// Appends the visible instances to staging_ and writes one Range per batch, at the same index, so
// a pass can walk batches and ranges together. A skipped batch keeps its default Range.
void GlRenderer::appendVisible(const std::vector<DrawBatch>& batches, const glm::mat4& viewProjection,
                               bool shadowPass, std::vector<Range>& ranges) {
    Frustum f = Frustum::fromMatrix(viewProjection);
    ranges.assign(batches.size(), Range{});
    for (size_t i = 0; i < batches.size(); ++i) {
        const DrawBatch& b = batches[i];
        if (shadowPass && !b.castShadows) continue;
        glm::vec4 sphere = meshes_->get(b.mesh).bounds;
        // The offset is in bytes and the count in instances: if staging_ holds 10 and this batch
        // adds 3, the offset is 10 * sizeof(InstanceData) and the count 13 - 10 = 3.
        ranges[i].offset = staging_.size() * sizeof(InstanceData);
        for (const InstanceData& inst : b.instances) {
            // The longest of the three model axes scales the radius, so a non-uniformly scaled
            // mesh is never culled while part of it is in view.
            float s = std::max({glm::length(glm::vec3(inst.model[0])), glm::length(glm::vec3(inst.model[1])),
                                glm::length(glm::vec3(inst.model[2]))});
            glm::vec3 centre = glm::vec3(inst.model * glm::vec4(glm::vec3(sphere), 1));
            if (f.intersectsSphere(centre, sphere.w * s)) staging_.push_back(inst);
        }
        ranges[i].count = GLsizei(staging_.size() - ranges[i].offset / sizeof(InstanceData));
    }
}

void GlRenderer::uploadInstances() {
    // Each pass gets its own culled copy of the instances it draws: shadow cascades near the camera see
    // few objects, and the view skips what is behind it.
    staging_.clear();
    glm::mat4 viewProjection = packet_->projection * packet_->view;
    appendVisible(packet_->opaque, viewProjection, false, opaqueRanges_);
    appendVisible(packet_->transparent, viewProjection, false, glassRanges_);
    // An object is stored again for each cascade it may cast into. Only opaque batches are listed,
    // so glass casts no shadow.
    for (int c = 0; c < packet_->shadows.count; ++c)
        appendVisible(packet_->opaque, packet_->shadows.lightViewProjection[size_t(c)], true,
                      shadowRanges_[size_t(c)]);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Orphan last frame's storage so the driver need not wait for draws still reading it.
    GLsizeiptr bytes = GLsizeiptr(std::max<size_t>(staging_.size(), 1) * sizeof(InstanceData));
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    if (!staging_.empty()) glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, staging_.data());
}

void GlRenderer::drawInstanced(const DrawBatch& b, Range range) {
    if (range.count == 0) return;
    const GpuMesh& m = meshes_->get(b.mesh);
    // The cache gives 0 indices to a mesh whose indices are out of range, so such a mesh is
    // skipped here.
    if (m.indexCount == 0) return;
    meshes_->bind(m, range.offset);
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, range.count);
    ++stats_.drawCalls;
}

// Draws the casters into one layer per cascade, using the ranges that uploadInstances culled
// against that cascade's own matrix.
void GlRenderer::drawShadows() {
    shadow_.use();
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE); // open meshes (planes, terrain) still cast from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth slightly away from the light, more on steep slopes, so lit surfaces
    // do not shadow themselves.
    glPolygonOffset(1.5f, 3.0f);
    for (int c = 0; c < packet_->shadows.count; ++c) {
        shadowMap_.beginLayer(c);
        shadow_.set("uLightViewProj", packet_->shadows.lightViewProjection[size_t(c)]);
        for (size_t i = 0; i < packet_->opaque.size(); ++i)
            drawInstanced(packet_->opaque[i], shadowRanges_[size_t(c)][i]);
    }
    // The offset applies to all filled triangles, so left on it would shift the scene's depth too.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlRenderer::drawSky() {
    // Without the depth test nothing is written to depth either, so it stays at its cleared value
    // and all later geometry draws over the sky.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    sky_.use();
    sky_.set("uInverseViewProjection", glm::inverse(packet_->projection * packet_->view));
    sky_.set("uSkyZenith", packet_->skyZenith);
    sky_.set("uSkyHorizon", packet_->skyHorizon);
    sky_.set("uSunDir", packet_->sunDirection);
    sky_.set("uSunColor", packet_->sunColor);
    sky_.set("uHaveSun", packet_->haveSun ? 1 : 0);
    // Nothing is read from buffers, but a core profile still refuses to draw without a bound
    // vertex array.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Uniforms go to the program in use, so the caller must call use() on `s` first. The texture unit
// left active is the shadow map's.
void GlRenderer::setLighting(GlShader& s) {
    s.set("uViewProjection", packet_->projection * packet_->view);
    s.set("uView", packet_->view);
    s.set("uCameraPos", packet_->cameraPosition);
    // With no sun in the scene a soft light from high above keeps things readable.
    s.set("uSunDir", packet_->haveSun ? packet_->sunDirection : glm::normalize(glm::vec3(0.3f, -1, 0.4f)));
    s.set("uSunColor", packet_->haveSun ? packet_->sunColor : glm::vec3(0.6f));
    s.set("uSkyZenith", packet_->skyZenith);
    s.set("uSkyHorizon", packet_->skyHorizon);
    s.set("uAmbient", packet_->ambientIntensity);
    s.set("uFog", packet_->fog ? 1 : 0);
    s.set("uFogColor", packet_->fogColor);
    s.set("uFogDensity", packet_->fogDensity);
    s.set("uShadowKind", packet_->shadowKind);
    s.set("uCascadeCount", packet_->shadows.count);
    // One texel as a fraction of the map, 1/2048 for a size of 2048; the floor of 1 avoids
    // dividing by zero when there is no map.
    s.set("uShadowTexel", 1.0f / float(std::max(shadowMap_.size(), 1)));
    // The cascade arrays are sent at full length whatever the count, and uCascadeCount carries how
    // many are in use.
    s.setArray("uLightViewProj", packet_->shadows.lightViewProjection.data(), kMaxShadowCascades);
    s.setArray("uCascadeFar", packet_->shadows.splitFar.data(), kMaxShadowCascades);
    s.setArray("uCascadeTexelWorld", packet_->shadows.texelWorld.data(), kMaxShadowCascades);
    s.set("uTexture", int(kUnitAlbedo));
    s.set("uShadowMap", int(kUnitShadow));
    glActiveTexture(GL_TEXTURE0 + kUnitShadow);
    glBindTexture(GL_TEXTURE_2D_ARRAY, shadowMap_.texture());
    int n = int(packet_->pointLights.size());
    glm::vec3 pos[8], col[8];
    float range[8];
    for (int i = 0; i < n; ++i) {
        pos[i] = packet_->pointLights[size_t(i)].position;
        col[i] = packet_->pointLights[size_t(i)].color;
        range[i] = packet_->pointLights[size_t(i)].range;
    }
    s.set("uPointCount", n);
    if (n > 0) {
        s.setArray("uPointPos", pos, n);
        s.setArray("uPointColor", col, n);
        s.setArray("uPointRange", range, n);
    }
}

void GlRenderer::drawBatches(const std::vector<DrawBatch>& batches, const std::vector<Range>& ranges,
                             bool glass) {
    if (batches.empty()) return;
    mesh_.use();
    setLighting(mesh_);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW); // the meshes' outward winding, seen through a left-handed projection
    // Glass is tested against depth but does not write it, so one pane does not hide another drawn
    // later behind it; the batches must therefore arrive in far to near order.
    glDepthMask(glass ? GL_FALSE : GL_TRUE);
    if (glass) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
    mesh_.set("uGlass", glass ? 1 : 0);
    // setLighting left the shadow unit active; without this the albedo textures would be bound
    // there.
    glActiveTexture(GL_TEXTURE0 + kUnitAlbedo);
    for (size_t i = 0; i < batches.size(); ++i) {
        const DrawBatch& b = batches[i];
        if (ranges[i].count == 0) continue;
        GLuint tex = textures_.get(b.texture);
        // With no usable texture, white is bound so the sampler still has a valid source, and
        // uTextured is 0.
        glBindTexture(GL_TEXTURE_2D, tex ? tex : textures_.white());
        mesh_.set("uTextured", tex && !b.texture.empty() ? 1 : 0);
        mesh_.set("uTiling", b.tiling);
        mesh_.set("uSmoothness", b.smoothness);
        mesh_.set("uReceiveShadows", b.receiveShadows ? 1 : 0);
        mesh_.set("uFlat", meshes_->get(b.mesh).flat ? 1 : 0);
        drawInstanced(b, ranges[i]);
    }
    // Restores depth writes and plain drawing for whatever pass follows.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GlRenderer::drawParticles() {
    if (packet_->particles.empty()) return;
    glBindBuffer(GL_ARRAY_BUFFER, particleBuffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(packet_->particles.size() * sizeof(ParticleInstance)),
                 packet_->particles.data(), GL_STREAM_DRAW);
    particle_.use();
    particle_.set("uViewProjection", packet_->projection * packet_->view);
    // The first two columns of the camera's world matrix are its right and up axes, along which
    // the shader can spread each particle to face the view.
    particle_.set("uCameraRight", glm::vec3(packet_->cameraWorld[0]));
    particle_.set("uCameraUp", glm::vec3(packet_->cameraWorld[1]));
    particle_.set("uCameraPos", packet_->cameraPosition);
    particle_.set("uFog", packet_->fog ? 1 : 0);
    particle_.set("uFogColor", packet_->fogColor);
    particle_.set("uFogDensity", packet_->fogDensity);
    glEnable(GL_DEPTH_TEST);
    // Particles are hidden by solid geometry but leave no depth, so they do not cut holes in each
    // other.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(particleVao_);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(packet_->particles.size()));
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

// Blurs the scene at half size when asked, then composites colour, blur and depth into the window.
void GlRenderer::drawPost(int width, int height) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glBindVertexArray(emptyVao_);
    if (packet_->blur > 0) {
        blur_.use();
        blur_.set("uSource", int(kUnitColor));
        glViewport(0, 0, std::max(1, width / 2), std::max(1, height / 2));
        GLuint sources[2] = {targets_.colorTexture(), targets_.blurTexture(0)};
        // A step is one texel of the half-size target: at width 1280 it is 2/1280 = 1/640. Pass 0
        // goes across from the scene into target 0, and pass 1 goes down from there into target 1,
        // so no pass reads the texture it writes.
        glm::vec2 steps[2] = {{2.0f / float(width), 0}, {0, 2.0f / float(height)}};
        for (int pass = 0; pass < 2; ++pass) {
            glBindFramebuffer(GL_FRAMEBUFFER, targets_.blurFramebuffer(pass));
            glActiveTexture(GL_TEXTURE0 + kUnitColor);
            glBindTexture(GL_TEXTURE_2D, sources[pass]);
            blur_.set("uStep", steps[pass]);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Needed even when the size is unchanged, because the blur passes shrink the viewport.
    glViewport(0, 0, width, height);
    composite_.use();
    composite_.set("uColor", int(kUnitColor));
    composite_.set("uBlurred", int(kUnitBlurred));
    composite_.set("uDepth", int(kUnitDepth));
    composite_.set("uBlur", packet_->blur);
    composite_.set("uVignette", packet_->vignette);
    composite_.set("uOcclusion", packet_->ambientOcclusion);
    composite_.set("uNear", packet_->nearClip);
    composite_.set("uFar", packet_->farClip);
    composite_.set("uTexel", glm::vec2(1.0f / float(width), 1.0f / float(height)));
    glActiveTexture(GL_TEXTURE0 + kUnitColor);
    glBindTexture(GL_TEXTURE_2D, targets_.colorTexture());
    glActiveTexture(GL_TEXTURE0 + kUnitBlurred);
    glBindTexture(GL_TEXTURE_2D, targets_.blurTexture(1));
    glActiveTexture(GL_TEXTURE0 + kUnitDepth);
    glBindTexture(GL_TEXTURE_2D, targets_.depthTexture());
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glActiveTexture(GL_TEXTURE0);
}

} // namespace destruct::gl

namespace destruct::gl {

// On failure the renderer is destroyed on return, which deletes its GL objects, so the context
// must still be current.
std::unique_ptr<RenderBackend> makeGlBackend(const std::string& shaderDir, std::string& error) {
    auto gl = std::make_unique<GlRenderer>();
    if (!gl->load(shaderDir, error)) return nullptr;
    return gl;
}

} // namespace destruct::gl
