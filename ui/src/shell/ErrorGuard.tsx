import { Component, type ComponentChildren, type ErrorInfo } from "preact";
import { installComponentChain } from "./componentChain";
import { fillCentredColumn } from "./layout";

installComponentChain();

interface ErrorGuardState {
  failure: { message: string } | null;
}

function messageOf(error: unknown): string {
  if (error instanceof Error) return error.message;
  return String(error);
}

/**
 * Catches failures raised while its content is created or drawn, logs them and shows a
 * notice until "重试" is pressed, whatever happens to the tabs meanwhile.
 */
export class ErrorGuard extends Component<{ children?: ComponentChildren }, ErrorGuardState> {
  static displayName = "ErrorGuard";
  state: ErrorGuardState = { failure: null };

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("[ErrorBoundary]", error, info.componentStack ?? "");
    this.setState({ failure: { message: messageOf(error) } });
  }

  private retry = () => this.setState({ failure: null });

  render() {
    const { failure } = this.state;
    if (failure === null) return this.props.children;
    return (
      <div
        class="ov-error-guard"
        style={{
          ...fillCentredColumn,
          gap: 12,
          padding: 24,
        }}
      >
        <div style={{ fontSize: 15, fontWeight: 600 }}>界面出现异常，已安全拦截</div>
        <div
          style={{
            fontSize: 12,
            color: "var(--muted-fg)",
            maxWidth: 560,
            textAlign: "center",
            wordBreak: "break-all",
          }}
        >
          {failure.message}
        </div>
        <button class="btn primary" onClick={this.retry}>
          重试
        </button>
      </div>
    );
  }
}
