-- Plays a sound file through the Tavrenix VST 3 edition in a headless Ardour session, for
-- scripts/checks/vst3-ardour.sh. Run by ardour7-lua, which starts Ardour's engine on its Dummy
-- backend when the script creates a session; what every edition's session shares is in
-- tests/ardour/common.lua. Ardour knows a VST 3 plug-in only from its plug-in cache, which its
-- scanner (ardour-vst3-scanner) writes and a headless session only reads: the check scans the
-- bundle first.
--
--   ardour7-lua session.lua probe WORK
--       Starts an engine and a session and shows that Ardour knows no Tavrenix VST 3 plug-in:
--       run before the bundle is in a VST 3 folder and scanned, it proves that the plug-in the
--       real run finds is the bundle given and no other. Exits 77 when Ardour cannot start an
--       audio engine at all.
--   ardour7-lua session.lua bounce|export WORK RATE IN.wav FRAMES TAIL PARAMETERS BUNDLE [save]
--       Creates the session WORK/session at RATE with one mono track, imports IN.wav onto it at
--       the start, inserts the plug-in from BUNDLE (which Ardour must list by the class's ID at
--       that place) with PARAMETERS (Title=value,... in their units, an underscore for a space)
--       and renders FRAMES + TAIL samples from the start: "bounce" is the track's bounce with
--       processing, "export" an export of the master bus through the running engine. "save"
--       saves the session after the bounce, with the plug-in's state. Writes the names of the
--       files it made to WORK/made.txt, one a line. With IN.wav two mono files, LEFT.wav,RIGHT.wav,
--       the track is a stereo one and the plug-in the module's second class, Tavrenix Stereo, with
--       its two inputs.
--   ardour7-lua session.lua reopen SESSION WORK FRAMES TAIL
--       Loads the session saved in the folder SESSION and bounces it again, the plug-in as the
--       session restores it, switched off and on first (see below); the files' names go to
--       WORK/made.txt.
local ardour = dofile(debug.getinfo(1, "S").source:match("^@(.*/)") .. "../../ardour/common.lua")
local say = ardour.say
-- The classes' IDs, as Ardour spells the VST 3 unique ID: the mono effect's, which a probe and a
-- reopened session look for, and the stereo one's.
local MONO_UID = "54617672656E69785377656570445633"
local STEREO_UID = "54617672656E6978537472656F563533"
local UID = MONO_UID

local function usage()
    error("usage: session.lua probe WORK | bounce|export WORK RATE IN.wav FRAMES TAIL PARAMETERS "
        .. "BUNDLE [save] | reopen SESSION WORK FRAMES TAIL")
end

-- Every VST 3 plug-in Ardour lists under the class's ID.
local function listed(uid)
    local found = {}
    for p in ARDOUR.LuaAPI.list_plugins():iter() do
        if p.type == ARDOUR.PluginType.VST3 and p.unique_id == uid then found[#found + 1] = p end
    end
    return found
end

if arg[1] == "probe" then
    local s = ardour.new_session(arg[2] .. "/probe", "probe", 48000)
    for _, uid in ipairs({ MONO_UID, STEREO_UID }) do
        local n = #listed(uid)
        local p = ARDOUR.LuaAPI.new_plugin(s, uid, ARDOUR.PluginType.VST3, "")
        if n ~= 0 or not p:isnil() then
            close_session()
            error("Ardour knows a Tavrenix VST 3 plug-in " .. uid .. " already")
        end
        say("no VST 3 plug-in %s is known before the bundle is scanned", uid)
    end
    close_session()
    os.exit(0)
end

-- The values Ardour holds for the parameters, by title, as text.
local function held(proc, index, settings)
    local shown = {}
    for _, p in ipairs(settings) do
        shown[#shown + 1] = p[1] .. "=" .. ARDOUR.LuaAPI.get_processor_param(proc, index[p[1]], true)
    end
    return table.concat(shown, " ")
end

-- A fresh instance of the plug-in, the one Ardour lists inside the bundle, first on the track,
-- with the parameters set in their units as a user sets them: Ardour hands the edition
-- plainParamToNormalized of each, as a float, which is what tavrenix-render does with the same
-- text. Each must read back as the float it was given. It goes in switched off and is switched
-- on only when every parameter is set, so that the first block it plays takes them all at once,
-- as the reference render applies them before its first block. The stereo class takes the
-- track's two channels on its stereo input bus.
local function insert_plugin(s, track, settings, bundle, inputs)
    local found = listed(UID)
    assert(#found == 1, "Ardour lists " .. #found .. " VST 3 plug-ins " .. UID .. ", not one")
    local module = found[1].path
    assert(module:sub(1, #bundle + 1) == bundle .. "/",
        "Ardour's Tavrenix is " .. module .. ", not the one in " .. bundle)
    local proc = ARDOUR.LuaAPI.new_plugin(s, UID, ARDOUR.PluginType.VST3, "")
    assert(not proc:isnil(), "Ardour cannot make the VST 3 plug-in " .. UID)
    assert(track:add_processor_by_index(proc, 0, nil, false) == 0, "the track refuses the plug-in")
    local plugin = proc:to_insert():plugin(0)
    assert(proc:input_streams():n_audio() == inputs and proc:output_streams():n_audio() == 2,
        "the plug-in does not run as " .. inputs .. " inputs and two outputs")
    local index = ardour.parameter_indices(plugin)
    for _, p in ipairs(settings) do
        local i = index[p[1]]
        assert(i, "the plug-in has no parameter titled " .. p[1])
        assert(ARDOUR.LuaAPI.set_processor_param(proc, i, p[2]), "cannot set " .. p[1])
        local value = ARDOUR.LuaAPI.get_processor_param(proc, i, true)
        assert(ardour.float_bits(value) == ardour.float_bits(p[2]),
            p[1] .. " holds " .. value .. ", not " .. p[2])
    end
    proc:activate()
    say("inserted %s (%s by %s) from %s, %d in / %d out; parameters read back %s",
        plugin:unique_id(), plugin:name(), plugin:maker(), module, proc:input_streams():n_audio(),
        proc:output_streams():n_audio(), held(proc, index, settings))
    return proc
end

local kind = arg[1]
local made
if kind == "reopen" then
    if #arg ~= 5 then usage() end
    local dir, work = arg[2], arg[3]
    local frames, tail = math.tointeger(tonumber(arg[4])), math.tointeger(tonumber(arg[5]))
    local s, track = ardour.load(dir, frames)
    say("reopened %s at %d Hz", dir, s:sample_rate())
    -- Loading starts the engine, which plays the restored plug-in on silence, for however long
    -- it ran: its sweep moves meanwhile. Switched off and on with the engine stopped, it starts
    -- from an empty line, as the new instance of the first bounce did, with the values its state
    -- and the session gave it.
    ardour.stop_engine()
    local proc = track:nth_plugin(0)
    assert(not proc:isnil(), "the reopened track holds no plug-in")
    local plugin = proc:to_insert():plugin(0)
    assert(plugin:unique_id() == MONO_UID,
        "the reopened track's plug-in is " .. plugin:unique_id())
    proc:deactivate()
    proc:activate()
    local shown = {}
    for label, i in pairs(ardour.parameter_indices(plugin)) do
        shown[#shown + 1] = { i, label .. "=" .. ARDOUR.LuaAPI.get_processor_param(proc, i, true) }
    end
    table.sort(shown, function(a, b) return a[1] < b[1] end)
    for k, v in ipairs(shown) do shown[k] = v[2] end
    say("the plug-in holds %s", table.concat(shown, " "))
    made = ardour.bounce(track, frames + tail, "reopened")
    close_session()
    ardour.write_file(work .. "/made.txt", table.concat(made, "\n") .. "\n")
    os.exit(0)
end

if (kind ~= "bounce" and kind ~= "export") or #arg < 8 or #arg > 9 then usage() end
local work, rate, input = arg[2], math.tointeger(tonumber(arg[3])), arg[4]
local frames, tail = math.tointeger(tonumber(arg[5])), math.tointeger(tonumber(arg[6]))
local settings, bundle, save = ardour.parse_settings(arg[7]), arg[8], arg[9]
assert(save == nil or (save == "save" and kind == "bounce"), "only a bounce saves")
local inputs = {}
for file in input:gmatch("[^,]+") do inputs[#inputs + 1] = file end
assert(#inputs == 1 or #inputs == 2, "IN.wav is one file, or two for the stereo class")
if #inputs == 2 then UID = STEREO_UID end

local s, track = ardour.new_with_file(work .. "/session", rate, inputs, frames)
if kind == "bounce" then
    ardour.stop_engine()
    insert_plugin(s, track, settings, bundle, #inputs)
    made = ardour.bounce(track, frames + tail, "bounce")
    if save then
        assert(s:save_state("", false, false, false, false, false) == 0, "cannot save the session")
        say("saved the session with the plug-in's state")
    end
else
    -- The settings leave the sweep still: the engine plays the plug-in for an unknown time first.
    insert_plugin(s, track, settings, bundle, #inputs)
    made = ardour.export(s, work .. "/export", frames + tail)
end
close_session()
ardour.write_file(work .. "/made.txt", table.concat(made, "\n") .. "\n")
