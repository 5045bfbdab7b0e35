-- What the headless Ardour sessions of the host checks share, whatever edition they play
-- (tests/lv2/ardour/session.lua, tests/vst3/ardour/session.lua): a session on Ardour's Dummy
-- backend, a mono track over an imported sound file, and the two renders, a bounce with
-- processing and an export of the master bus. The edition's script loads it with dofile, from
-- beside its own folder (ardour7-lua gives a script no arg[0], so the script asks debug.getinfo
-- where it lies).
local M = {}

-- The export preset that the checks install in Ardour's user configuration (float32.preset).
local EXPORT_PRESET = "3e9b7a14-6d2c-4f80-b5a1-0c8e2d9f7a63"
-- The track that plays the file, and the session's name inside its folder.
M.TRACK = "Tavrenix"
M.NAME = "session"

-- Flushed at once, so that the log keeps every step even when Ardour dies after it.
function M.say(...)
    print("ardour: " .. string.format(...))
    io.stdout:flush()
end

function M.read_file(path)
    local f = assert(io.open(path, "rb"))
    local data = f:read("a")
    f:close()
    return data
end

function M.write_file(path, data)
    local f = assert(io.open(path, "wb"))
    f:write(data)
    f:close()
end

function M.float_bits(x) return string.pack("<f", x) end

-- A plug-in's input controls by the names Ardour shows, to Ardour's index of them.
function M.parameter_indices(plugin)
    local index = {}
    for i = 0, plugin:parameter_count() - 1 do
        local port, ok = plugin:nth_parameter(i, true)
        if ok[2] and plugin:parameter_is_control(port) and plugin:parameter_is_input(port) then
            index[plugin:parameter_label(port)] = i
        end
    end
    return index
end

-- Parses Name=value,... into a list of {name, value}, in the order given. An underscore in a
-- name stands for a space, so that a whole list is one word to the shell.
function M.parse_settings(list)
    local settings = {}
    for item in list:gmatch("[^,]+") do
        local key, value = item:match("^([%w_]+)=([-%d.eE+]+)$")
        assert(key and tonumber(value), "bad setting '" .. item .. "'")
        settings[#settings + 1] = { key:gsub("_", " "), tonumber(value) }
    end
    return settings
end

-- Starts the engine and a new session at the rate in a folder that must not exist yet. Exits 77
-- when create_session fails with no engine running, the one failure that means Ardour cannot run
-- here rather than that something is wrong; the shell script also wants Ardour's own words for it.
function M.new_session(dir, name, rate)
    local existing = io.open(dir .. "/" .. name .. ".ardour")
    if existing then
        existing:close()
        error("a session is in " .. dir .. " already")
    end
    local s = create_session(dir, name, rate)
    if s == nil then
        if not AudioEngine:running() then
            M.say("no audio engine: the session needs one, and Ardour has none running "
                .. "(backend '%s')", AudioEngine:current_backend_name())
            os.exit(77)
        end
        error("Ardour could not create the session " .. dir)
    end
    M.say("engine running on the %s backend at %d Hz", AudioEngine:current_backend_name(),
        s:sample_rate())
    assert(s:nominal_sample_rate() == rate and s:sample_rate() == rate,
        "the session does not run at " .. rate .. " Hz")
    return s
end

-- Ardour 7's Lua API offers import only through the editor's window (Editor:do_import), which a
-- headless session does not have. So this does what import does, in the session file: the sound
-- file is copied into the session's audio folder and listed as a source, with a region over the
-- whole of it and a copy of that region at the start of the track's playlist. Ardour then loads
-- them as it loads any session. The regions' fades are off: Ardour's default fades shape the
-- first and last 64 samples of a region, which a bit-exact comparison cannot allow and a user
-- can switch off just as well.
-- Several mono files make one region of as many channels, a file a channel, as Ardour keeps an
-- imported stereo file.
local function import_at_start(dir, inputs, length)
    local files = {}
    for i, input in ipairs(inputs) do
        files[i] = input:match("([^/]+)$")
        M.write_file(dir .. "/interchange/" .. M.NAME .. "/audiofiles/" .. files[i],
            M.read_file(input))
    end
    local file = files[1]
    local path = dir .. "/" .. M.NAME .. ".ardour"
    local text = M.read_file(path)
    local counter = assert(math.tointeger(tonumber(text:match('id%-counter="(%d+)"'))))
    local n = #files
    local whole, placed = counter + n + 1, counter + n + 2
    text = text:gsub('id%-counter="%d+"', 'id-counter="' .. (counter + n + 3) .. '"', 1)
    local function region(id, region_name, whole_file)
        local channels = {}
        for c = 0, n - 1 do
            channels[#channels + 1] = string.format('source-%d="%d" master-source-%d="%d"', c,
                counter + 1 + c, c, counter + 1 + c)
        end
        return string.format('<Region name="%s" muted="0" opaque="1" locked="0" automatic="%d" '
            .. 'whole-file="%d" import="1" external="0" hidden="0" position-locked="0" start="a0" '
            .. 'length="%s" sync-position="a0" ancestral-start="a0" stretch="1" shift="1" '
            .. 'layering-index="0" envelope-active="0" fade-in-active="0" fade-out-active="0" '
            .. 'scale-amplitude="1" id="%d" type="audio" %s '
            .. 'channels="%d"/>', region_name, whole_file, whole_file, length, id,
            table.concat(channels, " "), n)
    end
    local sources = {}
    for c, f in ipairs(files) do
        sources[c] = string.format('    <Source name="%s" type="audio" flags="" id="%d" '
            .. 'natural-position="a0" channel="0" origin="" gain="1"/>', f, counter + c)
    end
    local replaced
    text, replaced = text:gsub("<Sources/>", "<Sources>\n" .. table.concat(sources, "\n")
        .. "\n  </Sources>", 1)
    assert(replaced == 1, "the new session file has sources already")
    text, replaced = text:gsub("<Regions/>", "<Regions>\n    " .. region(whole, file, 1)
        .. "\n  </Regions>", 1)
    assert(replaced == 1, "the new session file has regions already")
    text, replaced = text:gsub('(<Playlist [^>]*name="' .. M.TRACK .. '"[^>]*)/>', function(head)
        return head .. ">\n      " .. region(placed, file .. ".1", 0) .. "\n    </Playlist>"
    end, 1)
    assert(replaced == 1, "the new session file has no empty playlist for the track")
    M.write_file(path, text)
end

-- Whether each of the track's outputs feeds the master bus's input of the same number.
local function feeds_master(s, track)
    local master = s:master_out():input()
    for c = 0, track:n_outputs():n_audio() - 1 do
        if not track:output():audio(c):connected_to(master:audio(c):name()) then return false end
    end
    return true
end

-- Ardour connects a new track's outputs to the master bus in a thread of its own, some time
-- later: saved before that, the session would keep a track that feeds nothing, and the export of
-- the master bus would be silence. So they are connected here, where they are not yet. The ports
-- are let go of at once: one that Lua still holds when Ardour shuts down crashes it.
local function connect_to_master(s, track)
    local function connect()
        local master = s:master_out():input()
        for c = 0, track:n_outputs():n_audio() - 1 do
            local port, other = track:output():audio(c), master:audio(c):name()
            if not port:connected_to(other) then
                assert(track:output():connect(port, other, nil) == 0,
                    "cannot connect " .. port:name())
            end
        end
    end
    connect()
    assert(feeds_master(s, track), "the track's outputs do not feed the master bus")
    collectgarbage()
end

-- Loads the session in dir and finds its track; checks what the renders take for granted.
function M.load(dir, frames)
    local s = load_session(dir, M.NAME)
    assert(s, "Ardour cannot load the session in " .. dir)
    local track = s:route_by_name(M.TRACK):to_track()
    local regions = track:playlist():region_list()
    assert(regions:size() == 1, "the track's playlist holds " .. regions:size() .. " regions")
    for r in regions:iter() do
        assert(r:position():samples() == 0 and r:length():samples() == frames,
            "the imported region is not the whole file at the start")
    end
    assert(feeds_master(s, track), "the track's outputs do not feed the master bus")
    collectgarbage()
    -- Faders and trims at 0 dB multiply by exactly 1: whatever else they do, they change no bits.
    for _, route in ipairs({ track, s:master_out() }) do
        assert(route:gain_control():get_value() == 1 and route:trim_control():get_value() == 1,
            route:name() .. " is not at 0 dB")
    end
    return s, track
end

-- A new session in dir at the rate with one mono track that holds input (frames samples) at the
-- start, loaded and running: the session and the track. Given a list of mono files, the track
-- has a channel for each, and the region holds them side by side.
function M.new_with_file(dir, rate, input, frames)
    local inputs = type(input) == "table" and input or { input }
    local s = M.new_session(dir, M.NAME, rate)
    local track = s:new_audio_track(#inputs, 2, nil, 1, M.TRACK,
        ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, false):front()
    assert(track and not track:isnil(), "cannot add a track")
    connect_to_master(s, track)
    s:save_state("", false, false, false, false, false)
    close_session()

    import_at_start(dir, inputs, Temporal.timecnt_t(frames):str())
    s, track = M.load(dir, frames)
    local names = {}
    for i, f in ipairs(inputs) do names[i] = f:match("([^/]+)$") end
    M.say("imported %s: one %s region of %d samples at 0 on track '%s' (%d in, %d out)",
        table.concat(names, " and "), #inputs == 1 and "mono" or #inputs .. "-channel", frames,
        track:name(), track:n_inputs():n_audio(), track:n_outputs():n_audio())
    -- Strict I/O would hold the track to its one input channel and drop the plug-in's right
    -- output.
    track:set_strict_io(false)
    return s, track
end

-- The bounce plays the track's playlist through its processors up to the outputs (polarity,
-- trim, the plug-in, the fader, the meter) in Ardour's own blocks, in this thread, and needs no
-- engine. The engine has to be stopped before the plug-in goes in (stop_engine), so that nothing
-- plays it first: its sweep moves on silence too, and would otherwise start the bounce wherever
-- the engine's cycles had left it.
function M.stop_engine()
    AudioEngine:stop(false)
    assert(not AudioEngine:running(), "the engine does not stop")
end

-- Bounces samples from the start under the name; returns the files made, one for each of the
-- track's outputs.
function M.bounce(track, samples, name)
    local region = track:bounce_range(0, samples, ARDOUR.InterThreadInfo(), track:main_outs(),
        false, name)
    assert(region and not region:isnil(), "the bounce made no region")
    local made = {}
    for c = 0, track:n_outputs():n_audio() - 1 do
        made[#made + 1] = region:source(c):to_filesource():path()
    end
    M.say("bounced %d samples into %s", region:length():samples(), table.concat(made, " and "))
    return made
end

-- The export needs the engine, which plays silence through the plug-in from the moment it is
-- switched on until the export takes over: the settings must leave the sweep still, so that how
-- long that was makes no difference. Writes folder/export.wav and returns its name in a list.
function M.export(s, folder, samples)
    assert(os.execute("mkdir -p '" .. folder .. "'"), "cannot make " .. folder)
    local export = s:simple_export()
    assert(export:set_preset(EXPORT_PRESET), "Ardour does not know the float32 export preset")
    export:set_folder(folder)
    export:set_range(0, samples)
    assert(export:check_outputs(), "the master bus has no outputs to export")
    assert(export:run_export(), "the export failed")
    -- The preset names the file by the export's label alone, which Ardour's simple export sets
    -- to "export".
    local made = folder .. "/export.wav"
    local f = io.open(made, "rb")
    assert(f, "the export did not write " .. made)
    f:close()
    M.say("exported the master bus, samples 0 to %d, into %s", samples, made)
    return { made }
end

return M
