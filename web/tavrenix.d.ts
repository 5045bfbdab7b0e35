// The types of tavrenix.js, the browser edition's module.

/** A control, as the effect's parameter table has it, in its unit. */
export interface Control {
  readonly index: number;
  readonly symbol: string;
  readonly name: string;
  /** "ms", "%", or "" for a choice among the marks. */
  readonly unit: string;
  readonly minimum: number;
  readonly maximum: number;
  readonly defaultValue: number;
  /** Whether the control chooses among its marks (the value is the mark's). */
  readonly choice: boolean;
  readonly marks: readonly { readonly label: string; readonly value: number }[];
}

/** A factory preset: every control's value by symbol. */
export interface Preset {
  readonly slug: string;
  readonly label: string;
  readonly values: Readonly<Record<string, number>>;
}

export const controls: readonly Control[];
/** The form of the lanes chosen for this engine; both give the same bits. */
export const lanes: "simd" | "portable";
export const presets: readonly Preset[];

export interface NodeOptions {
  /** Values by symbol in their units; the rest at the preset's or their defaults. */
  controls?: Record<string, number>;
  /** A factory preset's label or slug, applied before `controls`. */
  preset?: string;
  /** The module's form of the lanes (default: `lanes`, the engine's). */
  lanes?: "simd" | "portable";
  /** Whether the node reports the delay it plays (onDelay); by default in a live context only. */
  reports?: boolean;
}

export interface TavrenixNode extends AudioWorkletNode {
  /** Moves every control to the preset's value, each along its ramp. */
  setPreset(name: string): void;
  /** Disconnects the node and frees its instance: it plays no more. */
  dispose(): void;
  /** Called about thirty times a second with the delay the node plays, in milliseconds. */
  onDelay?: (ms: number) => void;
}

export interface RenderOptions {
  /** The module's form of the lanes (default: `lanes`, the engine's). */
  lanes?: "simd" | "portable";
  /** Seconds of silence after the samples (default 0). */
  tail?: number;
  /** A factory preset's label or slug, applied before the controls. */
  preset?: string;
}

export function findPreset(name: string): Preset;
export function controlValues(
  given?: Record<string, number>,
  preset?: string,
): Record<string, number>;
export function createTavrenixNode(
  context: BaseAudioContext,
  options?: NodeOptions,
): Promise<TavrenixNode>;
export function renderOffline(
  samples: Float32Array,
  sampleRate: number,
  controls?: Record<string, number>,
  options?: RenderOptions,
): Promise<{ left: Float32Array; right: Float32Array }>;
